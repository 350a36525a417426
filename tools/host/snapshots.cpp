// Both snapshots are read back through the tests' capture (0xRRGGBB
// pixels) and written as top-down 24-bit rows, padded to 4 bytes, that
// WritePng takes.
#include "snapshots.h"

#include "../../tests/common/window_capture.h"
#include "png_file.h"

namespace {

// Repacks a capture's 0xRRGGBB pixels as B, G, R bytes and hands the rows to WritePng. Both public
// functions end here, one with a window's client area, the other with a copy of a bitmap, so a
// capture without pixels returns false for either before WritePng is called.
bool WriteCapturePng(const Capture& shown, const wchar_t* path) {
  if (shown.pixels.empty()) return false;
  // Width 5 takes 15 bytes; 15 + 3 = 18, masked down to 16.
  const size_t stride = (size_t(shown.width) * 3 + 3) & ~size_t(3);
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

}  // namespace

bool WriteWindowPng(HWND window, const wchar_t* path) {
  return WriteCapturePng(CaptureClient(window), path);
}

bool WriteBitmapPng(HBITMAP bitmap, const wchar_t* path) {
  BITMAP header{};
  if (GetObjectW(bitmap, sizeof(header), &header) == 0) return false;
  const HDC source = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(source, bitmap);
  const Capture copy = DrawnPixels(header.bmWidth, header.bmHeight, [&](HDC memory) {
    BitBlt(memory, 0, 0, header.bmWidth, header.bmHeight, source, 0, 0, SRCCOPY);
  });
  // Takes the caller's bitmap out of the DC first, so that it can be selected or deleted elsewhere
  // afterwards.
  SelectObject(source, previous);
  DeleteDC(source);
  return WriteCapturePng(copy, path);
}
