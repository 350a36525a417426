// Captures go through a 32-bit top-down DIB section so that pixels compare
// as plain integers.
#include "screen.h"

namespace {

const wchar_t kHostClass[] = L"plugin_tests_host";

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// Runs draw on a memory DC holding a width x height DIB section and
// returns the pixels.
template <typename Draw>
Capture Snapshot(int width, int height, Draw draw) {
  Capture capture;
  capture.width = width;
  capture.height = height;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) {
    DeleteDC(memory);
    return capture;
  }
  HGDIOBJ previous = SelectObject(memory, bitmap);
  draw(memory);
  GdiFlush();
  const auto* pixels = static_cast<const uint32_t*>(bits);
  capture.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
  for (auto& pixel : capture.pixels) pixel &= 0xFFFFFF;
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return capture;
}

}  // namespace

HWND CreateHostWindow(int width, int height) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = HostProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kHostClass;
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, kHostClass, L"host", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  UpdateWindow(window);
  return window;
}

Capture CaptureClient(HWND window) {
  UpdateWindow(window);
  RECT client{};
  GetClientRect(window, &client);
  HDC source = GetDC(window);
  Capture capture = Snapshot(client.right, client.bottom, [&](HDC memory) {
    BitBlt(memory, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
  });
  ReleaseDC(window, source);
  return capture;
}

Capture UnavailableText(int width, int height) {
  return Snapshot(width, height, [&](HDC memory) {
    RECT rect{0, 0, width, height};
    FillRect(memory, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawTextW(memory, L"SVG unavailable", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  });
}

std::vector<Posted> TakeCommands(HWND parent) {
  std::vector<Posted> posted;
  MSG message;
  while (PeekMessageW(&message, parent, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    posted.push_back({message.wParam, message.lParam});
  }
  return posted;
}

WPARAM FitNotification(bool on) {
  // The 32-bit value MAKELONG builds is negative; on 64 bits it arrives
  // sign-extended.
  return WPARAM(LONG_PTR(LONG(MAKELONG(on ? 1 : 0, 0xFFFB))));
}

int CountInColumn(const Capture& capture, int x, uint32_t rgb) {
  int count = 0;
  for (int y = 0; y < capture.height; ++y) count += capture.At(x, y) == rgb ? 1 : 0;
  return count;
}
