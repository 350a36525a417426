// The ViewerState's life and the view operations on it: render, zoom,
// reset, pan, wheel, background.
//
// Each operation reads the client size from the window at the time of the
// call and leaves the scroll clamped to the raster. An operation that needs
// a new picture changes the view at once and asks for it (StartRender):
//
//   view changed --RequestRender--> wait kShowAtOnce --done--> Collect: shown
//                                        | not yet
//                                        v
//                  the raster scaled to the new view (rasterWidth/Height
//                  differ from bitmapWidth/Height), or the progress text
//                  ... kRenderDoneMessage --> FinishRender --> Collect
//
// shownView is the view the raster was drawn for, taken when a run of
// requests begins; a render that fails or is cancelled goes back to it
// (GoBack). The raster is owned by the state and replaced only by a drawn
// render; only opening a file drops it.
//
// The host hears of the fit state (TellFit) in the message that changes it:
// a zoom step, a reset to fit, a file opened, and a failed render's way
// back to a view whose fit state differs. It never waits for a picture.
#include "viewer/viewer_state.h"

#include <cstdlib>
#include <cwchar>

#include "raster/fit.h"
#include "viewer/background_setting.h"
#include "viewer/view_geometry.h"
#include "viewer/window_dpi.h"

namespace {

constexpr WORD kFitToWindowCommand = 0xFFFB;
// IDC_WAIT is a narrow-string resource name unless UNICODE is defined.
constexpr WORD kWaitCursorId = 32514;
constexpr UINT kProgressTickMs = 1000;

enum class Outcome : int32_t { kShown, kPending, kFailed };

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

ViewerView CurrentView(const ViewerState* state) {
  return {state->zoom,       state->fitted,      state->scrollX,     state->scrollY,
          state->background, state->clientWidth, state->clientHeight};
}

// Tells the host the fit state now, before any render of the view is asked
// for: it follows the zoom whether the picture is scaled, drawn or failed.
void TellFit(ViewerState* state, HWND window, bool fitted) {
  state->fitted = fitted;
  NotifyFitState(window, fitted);
}

int32_t ZoomedBox(int32_t clientSize, float zoom) {
  return static_cast<int32_t>(static_cast<float>(clientSize) * zoom + 0.5f);
}

// The box the newest request fits into: what its render's time grows with.
uint64_t BoxPixels(const ViewerState* state) {
  return static_cast<uint64_t>(ZoomedBox(state->clientWidth, state->zoom)) *
         static_cast<uint64_t>(ZoomedBox(state->clientHeight, state->zoom));
}

void EndProgress(ViewerState* state, HWND window) {
  state->ticket = 0;
  KillTimer(window, kProgressTimer);
}

// A failed or cancelled render: the picture comes back with the view it was
// drawn for. Without a picture there is nothing to go back to; the window
// shows the message.
void GoBack(ViewerState* state, HWND window) {
  EndProgress(state, window);
  if (state->raster) {
    const ViewerView& view = state->shownView;
    state->zoom = view.zoom;
    state->background = view.background;
    state->scrollX = view.scrollX;
    state->scrollY = view.scrollY;
    state->clientWidth = view.clientWidth;
    state->clientHeight = view.clientHeight;
    if (view.fitted != state->fitted) TellFit(state, window, view.fitted);
    state->rasterWidth = state->bitmapWidth;
    state->rasterHeight = state->bitmapHeight;
    const SIZE client = ClientSize(window);
    ClampScrollTo(state, client.cx, client.cy);
  }
  InvalidateRect(window, nullptr, FALSE);
}

// The drawn picture replaces the shown one; the point under the anchor stays
// in place from the size shown (perhaps scaled) to the new one.
void Show(ViewerState* state, HWND window, const RenderResult& result) {
  const SIZE client = ClientSize(window);
  const FittedSize size = result.outcome.size;
  if (state->raster) {
    if (size.width != state->rasterWidth) {
      state->scrollX = AnchoredZoomScroll(state->scrollX, state->anchorX, client.cx,
                                          state->rasterWidth, size.width);
    }
    if (size.height != state->rasterHeight) {
      state->scrollY = AnchoredZoomScroll(state->scrollY, state->anchorY, client.cy,
                                          state->rasterHeight, size.height);
    }
    DeleteObject(state->raster);
  }
  state->raster = result.bitmap;
  state->rasterWidth = state->bitmapWidth = size.width;
  state->rasterHeight = state->bitmapHeight = size.height;
  ClampScrollTo(state, client.cx, client.cy);
  if (state->background != state->shownView.background) RememberBackground(state->background);
  state->shownView = CurrentView(state);
  EndProgress(state, window);
  InvalidateRect(window, nullptr, FALSE);
}

// Takes the finished render in flight, if it is the one; true when drawn.
bool Collect(ViewerState* state, HWND window) {
  RenderResult result{};
  if (state->ticket == 0 || !TakeRender(state->document, &result)) return false;
  if (result.ticket != state->ticket) {
    if (result.bitmap) DeleteObject(result.bitmap);
    return false;
  }
  if (result.outcome.end != RenderEnd::kCancelled) {
    state->lastRender = {result.milliseconds, BoxPixels(state)};
    state->lastEnd = result.outcome.end;
  }
  if (result.outcome.end == RenderEnd::kDrawn && result.bitmap) {
    Show(state, window, result);
    return true;
  }
  if (result.bitmap) DeleteObject(result.bitmap);
  GoBack(state, window);
  return false;
}

// Asks for the state's view, drawn for the current client size. before is
// the view as it was before the caller changed it: the picture's own view
// when no render is in flight.
Outcome StartRender(ViewerState* state, HWND window, const ViewerView& before, int32_t anchorX,
                    int32_t anchorY) {
  const SIZE client = ClientSize(window);
  if (client.cx <= 0 || client.cy <= 0) return Outcome::kShown;
  if (state->ticket == 0) state->shownView = before;
  state->clientWidth = client.cx;
  state->clientHeight = client.cy;
  state->anchorX = anchorX;
  state->anchorY = anchorY;
  const RenderRequest request = {ZoomedBox(client.cx, state->zoom),
                                 ZoomedBox(client.cy, state->zoom),
                                 BackdropFor(state->background, WindowDpi(window)),
                                 BudgetClass::kViewer,
                                 window,
                                 kRenderDoneMessage};
  const uint32_t ticket = state->document ? RequestRender(state->document, request) : 0;
  if (ticket == 0) {
    GoBack(state, window);
    return Outcome::kFailed;
  }
  if (state->ticket == 0) state->renderStart = GetTickCount64();
  state->ticket = ticket;
  // The wait cursor only while the pointer is over this viewer.
  const bool showWait = PointerOverWindow(window);
  const HCURSOR previousCursor =
      showWait ? SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(kWaitCursorId))) : nullptr;
  const bool done =
      WaitForRender(state->document, ticket, ShowAtOnceWait(state->lastRender, BoxPixels(state)));
  if (showWait) SetCursor(previousCursor);
  if (done) return Collect(state, window) ? Outcome::kShown : Outcome::kFailed;
  if (!state->raster) SetTimer(window, kProgressTimer, kProgressTickMs, nullptr);
  InvalidateRect(window, nullptr, FALSE);
  return Outcome::kPending;
}

// While the new picture renders: the one shown, scaled to the new view.
void ShowScaled(ViewerState* state, HWND window) {
  if (!state->raster) return;
  const SIZE client = ClientSize(window);
  const FittedSize scaled =
      FitIntoBox(static_cast<float>(state->bitmapWidth), static_cast<float>(state->bitmapHeight),
                 ZoomedBox(client.cx, state->zoom), ZoomedBox(client.cy, state->zoom));
  if (scaled.width <= 0 || scaled.height <= 0) return;
  state->scrollX = AnchoredZoomScroll(state->scrollX, state->anchorX, client.cx,
                                      state->rasterWidth, scaled.width);
  state->scrollY = AnchoredZoomScroll(state->scrollY, state->anchorY, client.cy,
                                      state->rasterHeight, scaled.height);
  state->rasterWidth = scaled.width;
  state->rasterHeight = scaled.height;
  ClampScrollTo(state, client.cx, client.cy);
  InvalidateRect(window, nullptr, FALSE);
}

void DropPicture(ViewerState* state, HWND window) {
  CloseFileRenders(state->document);
  state->document = nullptr;
  EndProgress(state, window);
  if (state->raster) DeleteObject(state->raster);
  state->raster = nullptr;
  state->rasterWidth = state->rasterHeight = 0;
  state->bitmapWidth = state->bitmapHeight = 0;
  // Another file: how long the last one took says nothing of it.
  state->lastRender = {0, 0};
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
  CloseFileRenders(state->document);
  if (state->raster) DeleteObject(state->raster);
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

FileVerdict OpenViewerFile(ViewerState* state, HWND window) {
  DropPicture(state, window);
  state->zoom = 1.0f;
  state->scrollX = 0;
  state->scrollY = 0;
  TellFit(state, window, true);
  state->document = OpenFileRenders(state->path);
  if (!state->document) {
    InvalidateRect(window, nullptr, FALSE);
    return FileVerdict::kUnrenderable;
  }
  const Outcome outcome = StartRender(state, window, CurrentView(state), 0, 0);
  InvalidateRect(window, nullptr, FALSE);
  if (outcome == Outcome::kFailed) return FileVerdict::kUnrenderable;
  return outcome == Outcome::kShown ? FileVerdict::kDrawing : FileVerdict::kUnknown;
}

FileVerdict OpenNextViewerFile(ViewerState* state, HWND window) {
  const FileVerdict opened = OpenViewerFile(state, window);
  if (opened != FileVerdict::kUnknown) return opened;
  switch (WaitForParseVerdict(state->document, state->ticket, kHandOverWaitMs, kShowAtOnceMs)) {
    case ParseVerdict::kFinished:
      return Collect(state, window) ? FileVerdict::kDrawing : FileVerdict::kUnrenderable;
    case ParseVerdict::kDrawing:
      return FileVerdict::kDrawing;
    default:
      return FileVerdict::kUnknown;
  }
}

void RefreshRaster(ViewerState* state, HWND window, Refresh when) {
  const SIZE client = ClientSize(window);
  if (client.cx <= 0 || client.cy <= 0) return;
  if (when == Refresh::kIfResized && (state->raster || state->ticket != 0) &&
      client.cx == state->clientWidth && client.cy == state->clientHeight) {
    return;
  }
  if (StartRender(state, window, CurrentView(state), 0, 0) == Outcome::kPending) {
    ShowScaled(state, window);
  }
}

void ZoomBySteps(ViewerState* state, HWND window, int32_t steps, int32_t anchorX,
                 int32_t anchorY) {
  if (!state || !state->raster || steps == 0) return;
  const float newZoom = NextZoom(state->zoom, steps);
  if (newZoom == state->zoom) return;
  const ViewerView before = CurrentView(state);
  state->zoom = newZoom;
  TellFit(state, window, false);
  if (StartRender(state, window, before, anchorX, anchorY) == Outcome::kPending) {
    ShowScaled(state, window);
  }
}

void ResetToFit(ViewerState* state, HWND window) {
  if (!state->raster) {
    if (state->ticket == 0) OpenViewerFile(state, window);
    return;
  }
  const ViewerView before = CurrentView(state);
  state->zoom = 1.0f;
  state->scrollX = 0;
  state->scrollY = 0;
  TellFit(state, window, true);
  if (StartRender(state, window, before, 0, 0) == Outcome::kPending) {
    ShowScaled(state, window);
  }
}

void CycleBackground(ViewerState* state, HWND window) {
  const ViewerView before = CurrentView(state);
  state->background = NextBackground(state->background);
  if (!state->raster && state->ticket == 0) {
    // Nothing drawn to show it on: remembered for the next file.
    RememberBackground(state->background);
    return;
  }
  // The same size onto another backdrop: the render composites the kept
  // picture without drawing it again (pipeline.h); the old one shows until
  // then.
  StartRender(state, window, before, 0, 0);
}

void FinishRender(ViewerState* state, HWND window) { Collect(state, window); }

bool CancelViewerRender(ViewerState* state, HWND window) {
  if (state->ticket == 0) return false;
  CancelRender(state->document);
  GoBack(state, window);
  return true;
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
