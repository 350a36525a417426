// The viewer window procedure: the one place where the viewer's messages
// arrive and become view operations, painting and cursors.
//
// The ViewerState is fetched from GWLP_USERDATA on every message and may be
// absent (before the plug-in stores it, after WM_DESTROY frees it). The state
// and its path are allocated with calloc/malloc by whoever creates the window
// and freed here with free, with its raster and render buffer, on WM_DESTROY;
// the slot is cleared at the same time so that no later message can reach the
// freed record.
#include "viewer/window_proc.h"

#include <windowsx.h>

#include <cstdlib>

#include "viewer/hand_cursors.h"
#include "viewer/toolbar.h"
#include "viewer/view_geometry.h"
#include "viewer/viewer_state.h"

namespace {

constexpr WPARAM kFitKey = 0x46;  // F
// IDC_ARROW is a narrow-string resource name unless UNICODE is defined.
constexpr WORD kSystemArrowId = 32512;
constexpr LRESULT kWantAllKeysAndChars = DLGC_WANTALLKEYS | DLGC_WANTCHARS;

ViewerState* StateOf(HWND window) {
  return reinterpret_cast<ViewerState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void PaintRaster(HDC dc, const ViewerState* state, const RECT& client) {
  const VisibleRegion part = VisiblePart(state->rasterWidth, state->rasterHeight, state->scrollX,
                                         state->scrollY, client.right, client.bottom);
  const HDC memory = CreateCompatibleDC(dc);
  const HGDIOBJ previous = SelectObject(memory, state->raster);
  BitBlt(dc, part.destinationX, part.destinationY, part.width, part.height, memory, part.sourceX,
         part.sourceY, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
}

void PaintToolbar(HDC dc, HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const ToolbarRects layout = ToolbarLayout(client.right);
  for (int32_t index = 0; index < kToolbarButtonCount; ++index) {
    const ButtonRect& button = layout.button[index];
    const RECT rect{button.left, button.top, button.right, button.bottom};
    DrawToolbarButton(dc, rect, static_cast<ToolbarButton>(index));
  }
}

void Paint(HWND window, const ViewerState* state) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (state && state->raster) {
    PaintRaster(dc, state, client);
    PaintToolbar(dc, window);
  } else {
    DrawTextW(dc, L"SVG unavailable", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  EndPaint(window, &paint);
}

void Destroy(HWND window, ViewerState* state) {
  if (!state) return;
  if (state->raster) DeleteObject(state->raster);
  ReleaseRenderBuffer(state->renderBuffer);
  std::free(state->path);
  std::free(state);
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

// Hand cursors only over the client area; elsewhere the default frame cursors.
bool SetViewerCursor(const ViewerState* state, LPARAM lParam) {
  if (!state || LOWORD(lParam) != HTCLIENT) return false;
  if (state->dragging) {
    SetCursor(HandCursorClosed());
  } else if (state->raster && (state->rasterWidth > state->clientWidth ||
                               state->rasterHeight > state->clientHeight)) {
    SetCursor(HandCursorOpen());
  } else {
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(kSystemArrowId)));
  }
  return true;
}

// Only the key code counts: Shift, Ctrl and Alt are not examined.
bool HandleKey(ViewerState* state, HWND window, WPARAM key) {
  switch (key) {
    case kFitKey:
      ResetToFit(state, window);
      return true;
    case VK_OEM_PLUS:
    case VK_ADD:
      ZoomBySteps(state, window, +1, state->lastMouseX, state->lastMouseY);
      return true;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
      ZoomBySteps(state, window, -1, state->lastMouseX, state->lastMouseY);
      return true;
    default:
      return false;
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

}  // namespace

LRESULT CALLBACK ViewerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ViewerState* state = StateOf(window);
  const int32_t x = GET_X_LPARAM(lParam);
  const int32_t y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_DESTROY:
      Destroy(window, state);
      return 0;
    case WM_SIZE:
      if (state) {
        RefreshRaster(state, window, false);
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case WM_PAINT:
      Paint(window, state);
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
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
