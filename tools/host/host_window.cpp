// The fit-state notification arrives as WM_COMMAND with HIWORD(wParam) =
// 0xFFFB and the check state in LOWORD; menu commands have HIWORD 0. The
// state goes into the title, as a host would tick its menu item.
#include "host_window.h"

#include <cwchar>

namespace {

// Creates the host's main window and handles its messages. HostProc fits the viewer child to the
// client area, records the fit state the viewer reports, and passes menu commands to the handler
// given to CreateHostWindow. Handler and fit state are file-wide variables, so they serve one host
// window at a time.
constexpr WORD kFitNotification = 0xFFFB;
const wchar_t kClassName[] = L"dorpane_host";
int lastFitState = -1;
void (*commandHandler)(HostCommand) = nullptr;

void ShowFitState(HWND window, int on) {
  lastFitState = on;
  wchar_t title[64];
  std::swprintf(title, 64, L"dorpane host - fit to window %ls", on ? L"on" : L"off");
  SetWindowTextW(window, title);
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // The first WM_SIZE can arrive during creation, before there is a viewer child to move.
      if (HWND viewer = GetWindow(window, GW_CHILD)) {
        MoveWindow(viewer, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      }
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == kFitNotification) {
        ShowFitState(window, LOWORD(wParam));
        return 0;
      }
      // A menu command has lParam 0, whereas a control would put its window handle there.
      if (HIWORD(wParam) == 0 && lParam == 0 && commandHandler != nullptr) {
        commandHandler(HostCommand(LOWORD(wParam)));
        return 0;
      }
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HMENU CreateHostMenu() {
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_STRING, kNextFile, L"&Next file (N)");
  AppendMenuW(bar, MF_STRING, kFitToWindow, L"&Fit to window (W)");
  AppendMenuW(bar, MF_STRING, kShowThumbnail, L"&Thumbnail (T)");
  return bar;
}

}  // namespace

HWND CreateHostWindow(int width, int height, bool withMenu, void (*onCommand)(HostCommand)) {
  // Set before the window exists, because HostProc already runs while CreateWindowExW is working.
  commandHandler = onCommand;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = HostProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);
  // Headless captures want the client area at the screen's corner, no frame.
  const DWORD style = withMenu ? WS_OVERLAPPEDWINDOW : WS_POPUP;
  RECT frame{0, 0, width, height};
  HMENU menu = withMenu ? CreateHostMenu() : nullptr;
  // Grows the rectangle so that the client area, not the whole window, is width x height. Its left
  // and top may turn negative, hence the subtractions below.
  AdjustWindowRect(&frame, style, menu != nullptr);
  HWND window = CreateWindowExW(0, kClassName, L"dorpane host", style | WS_VISIBLE, 0, 0,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, menu,
                                GetModuleHandleW(nullptr), nullptr);
  UpdateWindow(window);
  return window;
}

int LastFitState() { return lastFitState; }
