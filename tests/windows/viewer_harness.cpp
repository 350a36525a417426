/*
 * Drives viewer windows on the test's own thread, so posted messages move only when something here
 * pumps the queue. ParentProc stores each WM_COMMAND in one shared list, which PumpCommands hands
 * over and empties. TestViewer creates its child window under the shared parent, attaches a state
 * and opens the file, and its input methods go through Send, which waits for the drawing before
 * returning.
 */
#include "viewer_harness.h"

#include "viewer/window_proc.h"

namespace {

std::vector<PostedCommand> received;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    received.push_back({wParam, lParam});
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t kViewerClass[] = L"dorpane_test_viewer";

void RegisterClasses() {
  WNDCLASSW parent{};
  parent.lpfnWndProc = ParentProc;
  parent.hInstance = GetModuleHandleW(nullptr);
  parent.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  parent.lpszClassName = L"dorpane_test_parent";
  RegisterClassW(&parent);

  WNDCLASSW viewer{};
  viewer.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  viewer.lpfnWndProc = ViewerWndProc;
  viewer.hInstance = GetModuleHandleW(nullptr);
  viewer.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  viewer.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  viewer.lpszClassName = kViewerClass;
  RegisterClassW(&viewer);
}

}  // namespace

HWND TestParent() {
  // The static runs this once, on the first call. It also registers the viewer class, so
  // TestParent must be called before a viewer window is created.
  static const HWND parent = [] {
    RegisterClasses();
    return CreateWindowExW(0, L"dorpane_test_parent", L"viewer tests", WS_POPUP | WS_VISIBLE, 0,
                           0, 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }();
  return parent;
}

static void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void SetParentClientSize(int32_t width, int32_t height) {
  // A WS_POPUP window without a border has no frame, so its window size is also its client size.
  SetWindowPos(TestParent(), HWND_TOP, 0, 0, width, height, SWP_SHOWWINDOW);
  PumpMessages();
}

std::vector<PostedCommand> PumpCommands() {
  WaitUntilChildrenDrawn(TestParent());
  PumpMessages();
  std::vector<PostedCommand> commands;
  commands.swap(received);
  return commands;
}

WPARAM FitStateWParam(bool on) {
  // For on, 0xFFFB0001 becomes the negative int32_t -327679, which LONG_PTR widens to
  // 0xFFFFFFFFFFFB0001 in a 64-bit build. Casting the unsigned value straight to WPARAM would
  // leave the upper half zero.
  const int32_t value = static_cast<int32_t>(0xFFFB0000u | (on ? 1u : 0u));
  return static_cast<WPARAM>(static_cast<LONG_PTR>(value));
}

TestViewer::TestViewer(const std::wstring& path) {
  RECT client{};
  GetClientRect(TestParent(), &client);
  window = CreateWindowExW(0, kViewerClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                           client.bottom, TestParent(), nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  state = CreateViewerState(path.c_str(), client.right / 2, client.bottom / 2);
  AttachViewerState(window, state);
  OpenViewerFile(state, window);
  WaitUntilDrawn(window);
}

TestViewer::~TestViewer() {
  DestroyWindow(window);
  // Drops commands still queued or recorded, which the next viewer's test would otherwise count as
  // its own.
  PumpCommands();
}

LRESULT TestViewer::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  const LRESULT result = SendMessageW(window, message, wParam, lParam);
  WaitUntilDrawn(window);
  return result;
}

LRESULT TestViewer::Mouse(UINT message, int32_t x, int32_t y) const {
  return Send(message, 0, MAKELPARAM(x, y));
}

LRESULT TestViewer::Wheel(int32_t delta, int32_t x, int32_t y) const {
  POINT screen{x, y};
  // WM_MOUSEWHEEL carries screen coordinates, unlike the button and move messages.
  ClientToScreen(window, &screen);
  return Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(delta))),
              MAKELPARAM(screen.x, screen.y));
}

void TestViewer::Resize(int32_t width, int32_t height) const {
  SetParentClientSize(width, height);
  MoveWindow(window, 0, 0, width, height, TRUE);
  WaitUntilDrawn(window);
}

uint32_t RasterPixel(HBITMAP raster, int32_t x, int32_t y) {
  DIBSECTION dib{};
  GetObjectW(raster, sizeof(dib), &dib);
  // Rows are padded to four bytes, so a 3-pixel row takes 12 bytes, not 9. Pixels are stored blue,
  // green, red.
  const uint8_t* pixel =
      static_cast<const uint8_t*>(dib.dsBm.bmBits) + y * dib.dsBm.bmWidthBytes + x * 3;
  return uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
}
