// The record behind every viewer window, and the operations that change its view.
//
// One ViewerState per viewer window: allocated by the plug-in's ListLoadW,
// stored in the window's GWLP_USERDATA slot, freed with its raster and render
// buffer on WM_DESTROY. Every operation reads the client size from the window
// at the time of the call. Zoom 1.0 means the drawing is fitted into the client
// area; zoom z fits it into a box z times the client size, rendered anew
// (never stretched).
#pragma once

#include <windows.h>

#include <cstdint>

#include "raster/render.h"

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
  RenderBuffer renderBuffer;  // the library's pixels, kept for the next zoom step
};

// Posts the fit-to-window state (menu item 0xFFFB, check state in the low
// word) to the viewer's parent as WM_COMMAND, lParam = the viewer window.
void NotifyFitState(HWND window, bool on);

void RefreshRaster(ViewerState* state, HWND window, bool force);
void ZoomBySteps(ViewerState* state, HWND window, int32_t steps, int32_t anchorX, int32_t anchorY);
void ResetToFit(ViewerState* state, HWND window);
void BeginDrag(ViewerState* state, int32_t x, int32_t y);
void PanTo(ViewerState* state, HWND window, int32_t x, int32_t y);
void EndDrag(ViewerState* state);
void AccumulateWheel(ViewerState* state, HWND window, int32_t delta, int32_t anchorX,
                     int32_t anchorY);
