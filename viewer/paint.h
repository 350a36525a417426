// Painting a viewer window: the visible part of the raster (scaled while a
// sharper one renders), the margin around it, the toolbar on top; without a
// picture, "Rendering… n s" while the first render runs, else the message.
//
// Every pixel of the client area is painted exactly once per paint
// (WM_ERASEBKGND does nothing), so a repaint never flashes the margin's
// colour over the drawing.
#pragma once

#include <windows.h>

#include "viewer/view_geometry.h"
#include "viewer/viewer_state.h"

// Handles WM_PAINT; state may be null.
void PaintViewer(HWND window, const ViewerState* state);

// Fills client with colour, except the rectangle where the picture goes.
void FillMargin(HDC dc, const RECT& client, const VisibleRegion& picture, COLORREF colour);
