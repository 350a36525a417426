// The viewer window procedure: the one place where the viewer's messages
// arrive and become view operations, painting and cursors.
//
// The ViewerState is fetched from GWLP_USERDATA on every message and may be
// absent (before the plug-in stores it, after WM_DESTROY frees it). WM_DESTROY
// destroys it and clears the slot at the same time, so that no later message
// can reach the freed record.
//
// A drag ends with the left button's release, or when the window loses the
// mouse capture any other way (WM_CAPTURECHANGED, WM_CANCELMODE): otherwise
// every later mouse move would pan with no button down.
#include "viewer/window_proc.h"

#include <windowsx.h>

#include "viewer/dpi_scale.h"
#include "viewer/hand_cursors.h"
#include "viewer/paint.h"
#include "viewer/toolbar.h"
#include "viewer/view_geometry.h"
#include "viewer/viewer_state.h"
#include "viewer/window_dpi.h"

namespace {

constexpr WPARAM kFitKey = 0x46;         // F
constexpr WPARAM kBackgroundKey = 0x42;  // B
// IDC_ARROW and IDC_APPSTARTING are narrow-string resource names unless
// UNICODE is defined.
constexpr WORD kSystemArrowId = 32512;
constexpr WORD kAppStartingId = 32650;
constexpr LRESULT kWantAllKeysAndChars = DLGC_WANTALLKEYS | DLGC_WANTCHARS;

void Destroy(HWND window, ViewerState* state) {
  if (!state) return;
  DestroyViewerState(state);
  AttachViewerState(window, nullptr);
}

// Hand cursors only over the client area; elsewhere the default frame cursors.
bool SetViewerCursor(const ViewerState* state, LPARAM lParam) {
  if (!state || LOWORD(lParam) != HTCLIENT) return false;
  if (state->dragging) {
    SetCursor(HandCursorClosed());
  } else if (state->ticket != 0) {
    // Working in the background: the pointer says so, and everything works.
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(kAppStartingId)));
  } else if (state->raster && (state->rasterWidth > state->clientWidth ||
                               state->rasterHeight > state->clientHeight)) {
    SetCursor(HandCursorOpen());
  } else {
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(kSystemArrowId)));
  }
  return true;
}

// Arrows, Page Up/Down, Home and End; auto-repeat keeps moving. Without a
// raster there is nothing to move.
bool HandlePanKey(ViewerState* state, HWND window, WPARAM key) {
  const int32_t step = ScaleForDpi(kPanStep, WindowDpi(window));
  RECT client{};
  GetClientRect(window, &client);
  const int32_t page = PageStep(client.bottom - client.top, step);
  const bool drawn = state->raster != nullptr;
  switch (key) {
    case VK_LEFT:
      if (drawn) PanBy(state, window, -step, 0);
      return true;
    case VK_RIGHT:
      if (drawn) PanBy(state, window, step, 0);
      return true;
    case VK_UP:
      if (drawn) PanBy(state, window, 0, -step);
      return true;
    case VK_DOWN:
      if (drawn) PanBy(state, window, 0, step);
      return true;
    case VK_PRIOR:
      if (drawn) PanBy(state, window, 0, -page);
      return true;
    case VK_NEXT:
      if (drawn) PanBy(state, window, 0, page);
      return true;
    case VK_HOME:
      if (drawn) PanToCorner(state, window, Corner::kTopLeft);
      return true;
    case VK_END:
      if (drawn) PanToCorner(state, window, Corner::kBottomRight);
      return true;
    default:
      return false;
  }
}

// Only the key code counts: Shift, Ctrl and Alt are not examined.
bool HandleKey(ViewerState* state, HWND window, WPARAM key) {
  switch (key) {
    case kFitKey:
      ResetToFit(state, window);
      return true;
    case kBackgroundKey:
      CycleBackground(state, window);
      return true;
    case VK_ESCAPE:
      return CancelViewerRender(state, window);
    case VK_OEM_PLUS:
    case VK_ADD:
      ZoomBySteps(state, window, +1, state->lastMouseX, state->lastMouseY);
      return true;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
      ZoomBySteps(state, window, -1, state->lastMouseX, state->lastMouseY);
      return true;
    default:
      return HandlePanKey(state, window, key);
  }
}

void ButtonDown(ViewerState* state, HWND window, int32_t x, int32_t y) {
  if (!state || !state->raster || HandleToolbarClick(state, window, x, y)) return;
  SetFocus(window);
  BeginDrag(state, x, y);
  SetCapture(window);
}

void ButtonUp(ViewerState* state) {
  if (!state || !state->dragging) return;
  EndDrag(state);
  ReleaseCapture();
}

// Another window took the capture (a dialog, Alt+Tab), or the system asks
// for modes to end: the drag is over.
void CaptureLost(ViewerState* state, HWND window, HWND newOwner) {
  if (state && state->dragging && newOwner != window) EndDrag(state);
}

void CancelMode(ViewerState* state) {
  if (!state || !state->dragging) return;
  EndDrag(state);
  ReleaseCapture();
}

void DoubleClick(ViewerState* state, HWND window, int32_t x, int32_t y) {
  if (!state || !state->raster) return;
  if (!HandleToolbarClick(state, window, x, y)) ResetToFit(state, window);
}

void MouseMove(ViewerState* state, HWND window, int32_t x, int32_t y) {
  if (!state) return;
  state->lastMouseX = x;
  state->lastMouseY = y;
  if (state->dragging) PanTo(state, window, x, y);
}

void Wheel(ViewerState* state, HWND window, WPARAM wParam, LPARAM lParam) {
  if (!state || !state->raster) return;
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(window, &point);
  AccumulateWheel(state, window, GET_WHEEL_DELTA_WPARAM(wParam), point.x, point.y);
}

// Tilting the wheel to the right (positive delta) shows more of the right.
void HorizontalWheel(ViewerState* state, HWND window, WPARAM wParam) {
  if (!state || !state->raster) return;
  const int32_t step = ScaleForDpi(kPanStep, WindowDpi(window));
  PanBy(state, window, WheelPan(GET_WHEEL_DELTA_WPARAM(wParam), step), 0);
}

}  // namespace

LRESULT CALLBACK ViewerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ViewerState* state = AttachedViewerState(window);
  const int32_t x = GET_X_LPARAM(lParam);
  const int32_t y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_DESTROY:
      Destroy(window, state);
      return 0;
    case WM_SIZE:
      if (state) {
        RefreshRaster(state, window, Refresh::kIfResized);
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case kRenderDoneMessage:
      if (state) FinishRender(state, window);
      return 0;
    case WM_TIMER:
      if (wParam == kProgressTimer) InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_PAINT:
      PaintViewer(window, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      if (SetViewerCursor(state, lParam)) return TRUE;
      break;
    case WM_GETDLGCODE:
      return kWantAllKeysAndChars;
    case WM_KEYDOWN:
      if (state && HandleKey(state, window, wParam)) return 0;
      break;
    case WM_MOUSEMOVE:
      MouseMove(state, window, x, y);
      return 0;
    case WM_LBUTTONDOWN:
      ButtonDown(state, window, x, y);
      return 0;
    case WM_LBUTTONUP:
      ButtonUp(state);
      return 0;
    case WM_LBUTTONDBLCLK:
      DoubleClick(state, window, x, y);
      return 0;
    case WM_MOUSEWHEEL:
      Wheel(state, window, wParam, lParam);
      return 0;
    case WM_MOUSEHWHEEL:
      HorizontalWheel(state, window, wParam);
      return 0;
    case WM_CAPTURECHANGED:
      CaptureLost(state, window, reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_CANCELMODE:
      CancelMode(state);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
