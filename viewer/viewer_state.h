// The record behind every viewer window, and the operations that change its view.
//
// One ViewerState per viewer window, made and freed only here:
// CreateViewerState, stored in the window's GWLP_USERDATA slot by
// AttachViewerState, and DestroyViewerState (with its raster and its open
// document) when the window goes. Every operation reads the client size from
// the window at the time of the call. Zoom 1.0 means the drawing is fitted
// into the client area; zoom z fits it into a box z times the client size.
//
// The file is read once per load into a FileRenders; renders run off this
// thread (file_renders.h). Each operation asks for a render and waits a
// moment for it (render_wait.h: not at all when the window's last render
// says it would be too slow): a render done by then is shown in the same
// message. Else the window shows the last picture scaled to the new view at
// once, and the sharp one when kRenderDoneMessage arrives (FinishRender). A
// newer request cancels an older one, so only the last is shown. The host
// hears of the fit state in the message that changes the zoom, however the
// render goes. Once a picture has been drawn, no failed or cancelled render
// takes it away: the last good picture comes back with its zoom, background
// and scroll. Only a file that never drew shows no picture.
#pragma once

#include <windows.h>

#include <cstdint>

#include "render_client/file_renders.h"
#include "viewer/background.h"
#include "viewer/render_wait.h"

// Posted to the viewer window by the render's thread; wParam is the ticket.
constexpr UINT kRenderDoneMessage = WM_APP + 0x40;
// Ticks once a second while a file that has never drawn is rendering.
constexpr UINT_PTR kProgressTimer = 1;

// The view that goes with the current raster, restored when a render fails.
struct ViewerView {
  float zoom;
  bool fitted;  // fit-to-window, as the host was told
  int32_t scrollX, scrollY;
  ViewerBackground background;
  int32_t clientWidth, clientHeight;
};

struct ViewerState {
  HBITMAP raster;  // the last good picture, or null
  int32_t rasterWidth, rasterHeight;  // size it is shown at: its own, or scaled while rendering
  int32_t clientWidth, clientHeight;  // client size of the newest render request
  float zoom;                         // 0.1 ... 8.0
  bool fitted;                        // fit-to-window, as the host was last told
  int32_t scrollX, scrollY;           // raster pixel at the client's top-left corner
  int32_t wheelRemainder;             // wheel delta not yet turned into zoom steps
  bool dragging;
  int32_t dragStartMouseX, dragStartMouseY;
  int32_t dragStartScrollX, dragStartScrollY;
  int32_t lastMouseX, lastMouseY;  // anchor for keyboard zoom
  wchar_t* path;  // the whole path, however long; malloc'd, freed with the state
  ViewerBackground background;  // what the raster is (or is being) composited onto
  FileRenders* document;     // the file's bytes, read at load; null when unreadable
  int32_t bitmapWidth, bitmapHeight;  // the raster's own size
  uint32_t ticket;                    // the render in flight, 0 when none
  ViewerView shownView;               // the view the raster was drawn for
  int32_t anchorX, anchorY;           // the client point a scaled picture is anchored at
  uint64_t renderStart;  // GetTickCount64 when the render in flight began
  RenderHistory lastRender;  // the last that finished (drawn or failed)
  RenderEnd lastEnd;  // how the last render that was not cancelled ended
};

// A state for path: zoom 1.0, the last mouse position given, the remembered
// background, no raster, no document yet. Null when there is no memory.
ViewerState* CreateViewerState(const wchar_t* path, int32_t lastMouseX, int32_t lastMouseY);
// Cancels a render in flight and returns at once; frees the raster, the
// document, the path and the record; null is allowed.
void DestroyViewerState(ViewerState* state);
// Keeps a copy of the whole path. False, with the old path kept, when there
// is no memory for the copy.
bool SetViewerPath(ViewerState* state, const wchar_t* path);
// The window's user-data slot; null clears it.
void AttachViewerState(HWND window, ViewerState* state);
ViewerState* AttachedViewerState(HWND window);

// Posts the fit-to-window state (menu item 0xFFFB, check state in the low
// word) to the viewer's parent as WM_COMMAND, lParam = the viewer window.
void NotifyFitState(HWND window, bool on);

// What is known of a file just opened.
enum class FileVerdict : int32_t {
  kUnrenderable,  // unreadable, not a drawing or refused: it shows the message
  kDrawing,       // drawn, or parsed into a drawing that is being drawn
  kUnknown,       // still on its way to either
};

// Reads the state's path anew and shows it fitted, dropping the old picture
// and cancelling its render (it showed another file, or an older copy); the
// host is told fit is on. A drawing whose render has not ended within the
// view change's wait shows the message once it fails.
FileVerdict OpenViewerFile(ViewerState* state, HWND window);
// The same, for ListLoadNextW: a verdict still unknown is waited for
// further, until the file has parsed into a drawing or its render has
// ended (render_wait.h bounds the wait; kUnknown when it passes).
FileVerdict OpenNextViewerFile(ViewerState* state, HWND window);

enum class Refresh : int32_t {
  kIfResized,  // only when the client size differs from the last request's
  kAlways,
};
// Renders for the current client size at the state's zoom.
void RefreshRaster(ViewerState* state, HWND window, Refresh when);
// A step that changes the zoom tells the host fit is off at once; one the
// zoom's limits stop tells it nothing.
void ZoomBySteps(ViewerState* state, HWND window, int32_t steps, int32_t anchorX, int32_t anchorY);
// Zoom 1.0, scroll (0, 0); the host is told fit is on at once. In a window
// that never drew, reads the file again (OpenViewerFile).
void ResetToFit(ViewerState* state, HWND window);
// White -> checkerboard -> dark grey -> white, remembered for new viewers
// once drawn.
void CycleBackground(ViewerState* state, HWND window);
// Handles kRenderDoneMessage: shows the render in flight if it has finished.
void FinishRender(ViewerState* state, HWND window);
// Esc: ends the render in flight; the last good picture (or the message)
// stays, with its zoom (the host hears the fit state again when that
// differs). False when nothing was rendering.
bool CancelViewerRender(ViewerState* state, HWND window);

void BeginDrag(ViewerState* state, int32_t x, int32_t y);
void PanTo(ViewerState* state, HWND window, int32_t x, int32_t y);
void EndDrag(ViewerState* state);
void AccumulateWheel(ViewerState* state, HWND window, int32_t delta, int32_t anchorX,
                     int32_t anchorY);
// Moves the view by (dx, dy) raster pixels, clamped as for dragging;
// repaints only when the scroll changed. The zoom and fit state stay.
void PanBy(ViewerState* state, HWND window, int32_t dx, int32_t dy);
enum class Corner : int32_t { kTopLeft, kBottomRight };
// Scrolls to that corner of the raster (Home and End).
void PanToCorner(ViewerState* state, HWND window, Corner corner);
