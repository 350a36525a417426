// The host window and its messages; pixels come from window_capture.h.
#include "screen.h"

namespace {

// Provides the host window, the reference picture of the refusal text, and helpers that read back
// posted commands and count pixels. The window procedure adds no behaviour of its own, so posted
// commands stay in the queue until TakeCommands removes them.
const wchar_t kHostClass[] = L"plugin_tests_host";

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateHostWindow(int width, int height) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = HostProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kHostClass;
  // A repeated call fails here because the class already exists; the result is ignored and the
  // window uses the earlier registration.
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, kHostClass, L"host", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  UpdateWindow(window);
  return window;
}

Capture UnavailableText(int width, int height) {
  return DrawnPixels(width, height, [&](HDC memory) {
    RECT rect{0, 0, width, height};
    FillRect(memory, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    DrawTextW(memory, L"SVG unavailable", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  });
}

std::vector<Posted> TakeCommands(HWND parent) {
  // A failed render's way back to the last view may tell the fit state
  // again; let every viewer finish first.
  WaitUntilChildrenDrawn(parent);
  return TakeCommandsNow(parent);
}

std::vector<Posted> TakeCommandsNow(HWND parent) {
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

// A 200 x 100 blue drawing fitted into 300 x 200 becomes 300 x 150, so its middle column counts
// 150.
int CountInColumn(const Capture& capture, int x, uint32_t rgb) {
  int count = 0;
  for (int y = 0; y < capture.height; ++y) count += capture.At(x, y) == rgb ? 1 : 0;
  return count;
}
