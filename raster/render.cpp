#include "raster/render.h"

// The colours are the bits themselves (DIB_RGB_COLORS), so no device context
// is needed, and asking for the screen's would cost a call into the window
// system for nothing.
HBITMAP CreateBgrSection(int32_t width, int32_t height, HANDLE memory, void** pixels) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pixels, memory, 0);
}
