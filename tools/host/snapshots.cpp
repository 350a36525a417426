// Both snapshots end in top-down 24-bit rows, padded to 4 bytes, that
// WritePng reads; the window's pixels come from the tests' capture.
#include "snapshots.h"

#include "../../tests/common/window_capture.h"
#include "png_file.h"

namespace {

BITMAPINFO TopDown24(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  return info;
}

size_t Stride24(int width) { return (size_t(width) * 3 + 3) & ~size_t(3); }

}  // namespace

bool WriteWindowPng(HWND window, const wchar_t* path) {
  const Capture shown = CaptureClient(window);
  if (shown.pixels.empty()) return false;
  const size_t stride = Stride24(shown.width);
  std::vector<uint8_t> rows(stride * size_t(shown.height));
  for (int32_t y = 0; y < shown.height; ++y) {
    for (int32_t x = 0; x < shown.width; ++x) {
      const uint32_t pixel = shown.At(x, y);
      uint8_t* bgr = &rows[size_t(y) * stride + size_t(x) * 3];
      bgr[0] = uint8_t(pixel);
      bgr[1] = uint8_t(pixel >> 8);
      bgr[2] = uint8_t(pixel >> 16);
    }
  }
  return WritePng(path, shown.width, shown.height, rows.data(), stride);
}

bool WriteBitmapPng(HBITMAP bitmap, const wchar_t* path) {
  BITMAP header{};
  if (GetObjectW(bitmap, sizeof(header), &header) == 0) return false;
  BITMAPINFO info = TopDown24(header.bmWidth, header.bmHeight);
  std::vector<uint8_t> pixels(Stride24(header.bmWidth) * size_t(header.bmHeight));
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, UINT(header.bmHeight), pixels.data(), &info,
                             DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return rows == header.bmHeight &&
         WritePng(path, header.bmWidth, header.bmHeight, pixels.data(), Stride24(header.bmWidth));
}
