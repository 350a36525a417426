// The record behind every viewer window, and the operations that change its view.
//
// One ViewerState per viewer window, made and freed only here:
// CreateViewerState, stored in the window's GWLP_USERDATA slot by
// AttachViewerState, and DestroyViewerState (with its raster and the pixel
// memory kept for the library between renders) when the window goes. Every
// operation reads the client size from the window at the time of the call.
// Zoom 1.0 means the drawing is fitted into the client area; zoom z fits it
// into a box z times the client size, rendered anew (never stretched).
// Once a picture has been drawn, no failed render takes it away: zoom,
// resize, fit and background keep the last good picture with its zoom,
// background and scroll. Only a file that never drew shows no picture.
#pragma once

#include <windows.h>

#include <cstdint>

#include "raster/render.h"
#include "viewer/background.h"

struct ViewerState {
  HBITMAP raster;  // current raster, or null
  int32_t rasterWidth, rasterHeight;  // fitted size of the current raster
  int32_t clientWidth, clientHeight;  // client size used by the last render
  float zoom;                         // 0.1 ... 8.0
  int32_t scrollX, scrollY;           // raster pixel at the client's top-left corner
  int32_t wheelRemainder;             // wheel delta not yet turned into zoom steps
  bool dragging;
  int32_t dragStartMouseX, dragStartMouseY;
  int32_t dragStartScrollX, dragStartScrollY;
  int32_t lastMouseX, lastMouseY;  // anchor for keyboard zoom
  wchar_t* path;  // the whole path, however long; malloc'd, freed with the state
  ViewerBackground background;  // what the raster was composited onto
  RenderBuffer renderBuffer;  // memory the library draws into, kept between renders
};

// A state for path: zoom 1.0, the last mouse position given, the remembered
// background, no raster. Null when there is no memory.
ViewerState* CreateViewerState(const wchar_t* path, int32_t lastMouseX, int32_t lastMouseY);
// Frees the raster, the path and the record; null is allowed.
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

enum class Refresh : int32_t {
  kIfResized,  // only when the client size differs from the last render's
  kAlways,
};
// Renders for the current client size at the state's zoom. A failure keeps
// a picture already shown (its scroll clamped to the client as it is now).
void RefreshRaster(ViewerState* state, HWND window, Refresh when);
void ZoomBySteps(ViewerState* state, HWND window, int32_t steps, int32_t anchorX, int32_t anchorY);
// Zoom 1.0, scroll (0, 0), rendered anew; the host is told fit is on. A
// render that fails keeps the picture, zoom and scroll and tells nothing.
void ResetToFit(ViewerState* state, HWND window);
// Shows another file (or the same one read again), fitted. Unlike every other
// operation, a failure drops the old picture: it showed another file.
// False when the new file shows nothing.
bool LoadViewerFile(ViewerState* state, HWND window, const wchar_t* path);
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
// White -> checkerboard -> dark grey -> white, remembered for new viewers.
void CycleBackground(ViewerState* state, HWND window);
