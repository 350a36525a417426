// The DIB section and memory DC live only within DrawnPixels.
#include "window_capture.h"

// The rectangle must lie within the capture, since At checks no bounds; an empty or inverted one
// counts 0. The colour needs a zero top byte, as DrawnPixels clears that byte in every pixel.
int32_t Capture::Count(uint32_t colour, int32_t left, int32_t top, int32_t right,
                       int32_t bottom) const {
  int32_t count = 0;
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) count += At(x, y) == colour ? 1 : 0;
  }
  return count;
}

Capture DrawnPixels(int32_t width, int32_t height, const std::function<void(HDC)>& draw) {
  Capture capture;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first, so pixel (x, y) lies at y * width + x, as At
  // expects; 32-bit rows need no padding.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC memory = CreateCompatibleDC(nullptr);
  const HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section == nullptr) {
    DeleteDC(memory);
    return capture;
  }
  const HGDIOBJ previous = SelectObject(memory, section);
  draw(memory);
  // GDI may batch drawing calls, so they must be finished before the section's memory is read
  // directly.
  GdiFlush();
  const auto* pixels = static_cast<const uint32_t*>(bits);
  capture.width = width;
  capture.height = height;
  capture.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
  for (uint32_t& pixel : capture.pixels) pixel &= 0xFFFFFF;
  // A bitmap cannot be deleted properly while selected into a DC. The pixels were copied above
  // because bits dies with the section.
  SelectObject(memory, previous);
  DeleteObject(section);
  DeleteDC(memory);
  return capture;
}

bool RenderingNow(HWND window) {
  const HCURSOR appStarting = LoadCursorW(nullptr, MAKEINTRESOURCEW(32650));
  const HCURSOR previous = GetCursor();
  // Makes the window choose its pointer as if the mouse had moved over its client area; GetCursor
  // then reveals the choice, and the earlier pointer is put back.
  SendMessageW(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  const bool rendering = GetCursor() == appStarting;
  SetCursor(previous);
  return rendering;
}

namespace {

BOOL CALLBACK WaitForChild(HWND child, LPARAM) {
  WaitUntilDrawn(child);
  // TRUE continues the enumeration with the next child.
  return TRUE;
}

}  // namespace

void WaitUntilDrawn(HWND window) {
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (!RenderingNow(window)) return;
    // Wakes for the completion; the period only bounds how late a wake-up
    // that raced with the check above is noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

void WaitUntilChildrenDrawn(HWND parent) { EnumChildWindows(parent, WaitForChild, 0); }

Capture CaptureClient(HWND window) {
  WaitUntilDrawn(window);
  return CaptureClientNow(window);
}

Capture CaptureClientNow(HWND window) {
  // Paints any invalid area at once, so the copy below does not pick up stale content.
  UpdateWindow(window);
  RECT client{};
  GetClientRect(window, &client);
  const HDC source = GetDC(window);
  Capture capture = DrawnPixels(client.right, client.bottom, [&](HDC memory) {
    BitBlt(memory, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
  });
  ReleaseDC(window, source);
  return capture;
}
