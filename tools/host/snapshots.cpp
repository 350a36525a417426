// Both snapshots end in a top-down 24-bit DIB section that WritePng reads
// row by row (rows padded to 4 bytes).
#include "snapshots.h"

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
  UpdateWindow(window);
  RECT client{};
  GetClientRect(window, &client);
  const int width = client.right;
  const int height = client.bottom;
  BITMAPINFO info = TopDown24(width, height);
  void* bits = nullptr;
  HDC source = GetDC(window);
  HDC memory = CreateCompatibleDC(source);
  HBITMAP copy = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool written = false;
  if (copy != nullptr) {
    HGDIOBJ previous = SelectObject(memory, copy);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    written = WritePng(path, width, height, static_cast<const uint8_t*>(bits), Stride24(width));
    SelectObject(memory, previous);
    DeleteObject(copy);
  }
  DeleteDC(memory);
  ReleaseDC(window, source);
  return written;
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
