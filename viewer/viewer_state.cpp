// The ViewerState's life and the view operations on it: render, zoom,
// reset, pan, wheel, background.
//
// Each operation reads the client size from the window at the time of the
// call and leaves the scroll clamped to the raster. The current raster is
// owned by the state and replaced by each new one. Every operation renders
// first and swaps only a raster that was made, so a failure (a 32-bit host
// short of address space, a file gone) keeps the picture, and the view it
// was shown with; only loading a file replaces the picture whatever comes.
// Invalidation is the caller's business for RefreshRaster and done here for
// everything else.
#include "viewer/viewer_state.h"

#include <cstdlib>
#include <cwchar>

#include "raster/render.h"
#include "viewer/background_setting.h"
#include "viewer/view_geometry.h"
#include "viewer/window_dpi.h"

namespace {

constexpr WORD kFitToWindowCommand = 0xFFFB;
// IDC_WAIT is a narrow-string resource name unless UNICODE is defined.
constexpr WORD kWaitCursorId = 32514;

SIZE ClientSize(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void ClampScrollTo(ViewerState* state, int32_t clientWidth, int32_t clientHeight) {
  state->scrollX = ClampScroll(state->scrollX, state->rasterWidth, clientWidth);
  state->scrollY = ClampScroll(state->scrollY, state->rasterHeight, clientHeight);
}

bool PointerOverWindow(HWND window) {
  POINT pointer{};
  return GetCursorPos(&pointer) && WindowFromPoint(pointer) == window;
}

enum class OnFailure : int32_t { kKeepPicture, kDropPicture };

// Renders at the state's zoom and background for the current client size.
// The new raster replaces the old one; a failed render does so too with
// kDropPicture, and with kKeepPicture changes nothing (a state without a
// picture has nothing to keep either way) and returns false. A client area
// without pixels renders nothing and counts as success.
bool RenderView(ViewerState* state, HWND window, OnFailure onFailure) {
  const SIZE client = ClientSize(window);
  if (client.cx <= 0 || client.cy <= 0) return true;
  const int32_t boxWidth = static_cast<int32_t>(static_cast<float>(client.cx) * state->zoom + 0.5f);
  const int32_t boxHeight =
      static_cast<int32_t>(static_cast<float>(client.cy) * state->zoom + 0.5f);
  // The wait cursor only while the pointer is over this viewer.
  const bool showWait = PointerOverWindow(window);
  const HCURSOR previousCursor =
      showWait ? SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(kWaitCursorId))) : nullptr;
  const FittedRaster rendered =
      RenderFittedBitmap(state->path, boxWidth, boxHeight,
                         BackdropFor(state->background, WindowDpi(window)), &state->renderBuffer);
  if (showWait) SetCursor(previousCursor);
  if (rendered.bitmap == nullptr && onFailure == OnFailure::kKeepPicture) return false;
  if (state->raster) DeleteObject(state->raster);
  state->raster = rendered.bitmap;
  state->rasterWidth = rendered.width;
  state->rasterHeight = rendered.height;
  state->clientWidth = client.cx;
  state->clientHeight = client.cy;
  ClampScrollTo(state, client.cx, client.cy);
  return rendered.bitmap != nullptr;
}

}  // namespace

ViewerState* CreateViewerState(const wchar_t* path, int32_t lastMouseX, int32_t lastMouseY) {
  auto* state = static_cast<ViewerState*>(std::calloc(1, sizeof(ViewerState)));
  if (state == nullptr) return nullptr;
  if (!SetViewerPath(state, path)) {
    std::free(state);
    return nullptr;
  }
  state->zoom = 1.0f;
  state->lastMouseX = lastMouseX;
  state->lastMouseY = lastMouseY;
  state->background = RememberedBackground();
  return state;
}

void DestroyViewerState(ViewerState* state) {
  if (state == nullptr) return;
  if (state->raster) DeleteObject(state->raster);
  ReleaseRenderBuffer(state->renderBuffer);
  std::free(state->path);
  std::free(state);
}

bool SetViewerPath(ViewerState* state, const wchar_t* path) {
  // The whole path: one cut at 259 characters names another file.
  wchar_t* copy = _wcsdup(path != nullptr ? path : L"");
  if (copy == nullptr) return false;
  std::free(state->path);
  state->path = copy;
  return true;
}

void AttachViewerState(HWND window, ViewerState* state) {
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
}

ViewerState* AttachedViewerState(HWND window) {
  return reinterpret_cast<ViewerState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void NotifyFitState(HWND window, bool on) {
  // The 32-bit command value travels sign-extended in a 64-bit WPARAM.
  const DWORD command = MAKELONG(on ? 1 : 0, kFitToWindowCommand);
  const WPARAM wParam = static_cast<WPARAM>(static_cast<LONG_PTR>(static_cast<int32_t>(command)));
  PostMessageW(GetParent(window), WM_COMMAND, wParam, reinterpret_cast<LPARAM>(window));
}

void RefreshRaster(ViewerState* state, HWND window, Refresh when) {
  const SIZE client = ClientSize(window);
  if (client.cx <= 0 || client.cy <= 0) return;
  if (when == Refresh::kIfResized && state->raster && client.cx == state->clientWidth &&
      client.cy == state->clientHeight) {
    return;
  }
  // The kept picture stays as it was rendered, scrolled within this client.
  if (!RenderView(state, window, OnFailure::kKeepPicture)) {
    ClampScrollTo(state, client.cx, client.cy);
  }
}

void ZoomBySteps(ViewerState* state, HWND window, int32_t steps, int32_t anchorX,
                 int32_t anchorY) {
  if (!state || !state->raster || steps == 0) return;
  const float newZoom = NextZoom(state->zoom, steps);
  if (newZoom == state->zoom) return;
  const SIZE client = ClientSize(window);
  const float oldZoom = state->zoom;
  const int32_t oldWidth = state->rasterWidth;
  const int32_t oldHeight = state->rasterHeight;
  const int32_t oldScrollX = state->scrollX;
  const int32_t oldScrollY = state->scrollY;
  state->zoom = newZoom;
  if (!RenderView(state, window, OnFailure::kKeepPicture)) {
    state->zoom = oldZoom;
    return;
  }
  state->scrollX = AnchoredZoomScroll(oldScrollX, anchorX, client.cx, oldWidth, state->rasterWidth);
  state->scrollY =
      AnchoredZoomScroll(oldScrollY, anchorY, client.cy, oldHeight, state->rasterHeight);
  InvalidateRect(window, nullptr, FALSE);
  NotifyFitState(window, false);
}

void ResetToFit(ViewerState* state, HWND window) {
  const float oldZoom = state->zoom;
  const int32_t oldScrollX = state->scrollX;
  const int32_t oldScrollY = state->scrollY;
  state->zoom = 1.0f;
  state->scrollX = 0;
  state->scrollY = 0;
  if (!RenderView(state, window, OnFailure::kKeepPicture) && state->raster) {
    state->zoom = oldZoom;
    state->scrollX = oldScrollX;
    state->scrollY = oldScrollY;
    return;
  }
  InvalidateRect(window, nullptr, FALSE);
  NotifyFitState(window, true);
}

bool LoadViewerFile(ViewerState* state, HWND window, const wchar_t* path) {
  if (!SetViewerPath(state, path)) return false;
  state->zoom = 1.0f;
  state->scrollX = 0;
  state->scrollY = 0;
  const bool drawn = RenderView(state, window, OnFailure::kDropPicture) && state->raster;
  InvalidateRect(window, nullptr, FALSE);
  NotifyFitState(window, true);
  return drawn;
}

void BeginDrag(ViewerState* state, int32_t x, int32_t y) {
  state->dragStartScrollX = state->scrollX;
  state->dragStartScrollY = state->scrollY;
  state->dragging = true;
  state->dragStartMouseX = x;
  state->dragStartMouseY = y;
}

void PanTo(ViewerState* state, HWND window, int32_t x, int32_t y) {
  if (!state->dragging) return;
  const SIZE client = ClientSize(window);
  state->scrollX =
      DragScroll(state->dragStartScrollX, state->dragStartMouseX, x, state->rasterWidth, client.cx);
  state->scrollY = DragScroll(state->dragStartScrollY, state->dragStartMouseY, y,
                              state->rasterHeight, client.cy);
  InvalidateRect(window, nullptr, FALSE);
}

void EndDrag(ViewerState* state) { state->dragging = false; }

void AccumulateWheel(ViewerState* state, HWND window, int32_t delta, int32_t anchorX,
                     int32_t anchorY) {
  if (!state->raster) return;
  const WheelSplit split = SplitWheel(state->wheelRemainder + delta);
  state->wheelRemainder = split.remainder;
  if (split.steps != 0) ZoomBySteps(state, window, split.steps, anchorX, anchorY);
}

void PanBy(ViewerState* state, HWND window, int32_t dx, int32_t dy) {
  const SIZE client = ClientSize(window);
  const int32_t scrollX = ClampScroll(state->scrollX + dx, state->rasterWidth, client.cx);
  const int32_t scrollY = ClampScroll(state->scrollY + dy, state->rasterHeight, client.cy);
  if (scrollX == state->scrollX && scrollY == state->scrollY) return;
  state->scrollX = scrollX;
  state->scrollY = scrollY;
  InvalidateRect(window, nullptr, FALSE);
}

void PanToCorner(ViewerState* state, HWND window, Corner corner) {
  // For the bottom right, the raster's whole size is past the corner; the
  // clamp stops there.
  if (corner == Corner::kTopLeft) {
    PanBy(state, window, -state->scrollX, -state->scrollY);
  } else {
    PanBy(state, window, state->rasterWidth, state->rasterHeight);
  }
}

void CycleBackground(ViewerState* state, HWND window) {
  const ViewerBackground previous = state->background;
  state->background = NextBackground(previous);
  // Like a zoom step: a picture that cannot be drawn anew stays as it was.
  if (!RenderView(state, window, OnFailure::kKeepPicture) && state->raster) {
    state->background = previous;
    return;
  }
  RememberBackground(state->background);
  InvalidateRect(window, nullptr, FALSE);
}
