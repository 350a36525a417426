// The view operations on a ViewerState: render, zoom, reset, pan, wheel.
//
// Each operation reads the client size from the window at the time of the
// call and leaves the scroll clamped to the raster. The current raster is
// owned by the state: a new render deletes it first. Invalidation is the
// caller's business for RefreshRaster and done here for everything else.
#include "viewer/viewer_state.h"

#include "raster/render.h"
#include "viewer/view_geometry.h"

namespace {

constexpr WORD kFitToWindowCommand = 0xFFFB;

SIZE ClientSize(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void ClampScrollTo(ViewerState* state, int32_t clientWidth, int32_t clientHeight) {
  state->scrollX = ClampScroll(state->scrollX, state->rasterWidth, clientWidth);
  state->scrollY = ClampScroll(state->scrollY, state->rasterHeight, clientHeight);
}

}  // namespace

void NotifyFitState(HWND window, bool on) {
  // The 32-bit command value travels sign-extended in a 64-bit WPARAM.
  const DWORD command = MAKELONG(on ? 1 : 0, kFitToWindowCommand);
  const WPARAM wParam = static_cast<WPARAM>(static_cast<LONG_PTR>(static_cast<int32_t>(command)));
  PostMessageW(GetParent(window), WM_COMMAND, wParam, reinterpret_cast<LPARAM>(window));
}

void RefreshRaster(ViewerState* state, HWND window, bool force) {
  const SIZE client = ClientSize(window);
  if (client.cx <= 0 || client.cy <= 0) return;
  const int32_t boxWidth = static_cast<int32_t>(static_cast<float>(client.cx) * state->zoom + 0.5f);
  const int32_t boxHeight =
      static_cast<int32_t>(static_cast<float>(client.cy) * state->zoom + 0.5f);
  // Reuse the raster only when it exactly fills the box it would get now.
  if (!force && state->raster && client.cx == state->clientWidth &&
      client.cy == state->clientHeight && boxWidth == state->rasterWidth &&
      boxHeight == state->rasterHeight) {
    return;
  }
  if (state->raster) DeleteObject(state->raster);
  FittedRaster rendered{nullptr, state->rasterWidth, state->rasterHeight};
  RenderFittedBitmap(state->path, boxWidth, boxHeight, rendered, kWhiteBackdrop,
                     &state->renderBuffer);
  state->raster = rendered.bitmap;
  state->rasterWidth = rendered.width;
  state->rasterHeight = rendered.height;
  state->clientWidth = client.cx;
  state->clientHeight = client.cy;
  ClampScrollTo(state, client.cx, client.cy);
}

void ZoomBySteps(ViewerState* state, HWND window, int32_t steps, int32_t anchorX,
                 int32_t anchorY) {
  if (!state || !state->raster || steps == 0) return;
  const float newZoom = NextZoom(state->zoom, steps);
  if (newZoom == state->zoom) return;
  const SIZE client = ClientSize(window);
  const float fractionX =
      AnchorFraction(state->scrollX, anchorX, CentringOffset(client.cx, state->rasterWidth),
                     state->rasterWidth);
  const float fractionY =
      AnchorFraction(state->scrollY, anchorY, CentringOffset(client.cy, state->rasterHeight),
                     state->rasterHeight);
  state->zoom = newZoom;
  RefreshRaster(state, window, true);
  state->scrollX = ScrollForFraction(fractionX, state->rasterWidth, anchorX,
                                     CentringOffset(client.cx, state->rasterWidth));
  state->scrollY = ScrollForFraction(fractionY, state->rasterHeight, anchorY,
                                     CentringOffset(client.cy, state->rasterHeight));
  ClampScrollTo(state, state->clientWidth, state->clientHeight);
  InvalidateRect(window, nullptr, FALSE);
  NotifyFitState(window, false);
}

void ResetToFit(ViewerState* state, HWND window) {
  state->zoom = 1.0f;
  state->scrollX = 0;
  state->scrollY = 0;
  RefreshRaster(state, window, true);
  InvalidateRect(window, nullptr, FALSE);
  NotifyFitState(window, true);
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
  // The drawing follows the mouse: moving right shows more of its left.
  state->scrollX = state->dragStartScrollX + state->dragStartMouseX - x;
  state->scrollY = state->dragStartScrollY + state->dragStartMouseY - y;
  const SIZE client = ClientSize(window);
  ClampScrollTo(state, client.cx, client.cy);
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
