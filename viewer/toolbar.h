// The toolbar overlay on a viewer window: drawing a button and acting on a
// click. The buttons exist only while a raster does; layout is in
// toolbar_layout.h.
#pragma once

#include <windows.h>

#include "viewer/toolbar_layout.h"
#include "viewer/viewer_state.h"

// Acts on a click at client point (x, y): zoom in or out around the client
// centre, or reset to fit. True when the point is on a button, also when the
// zoom was already at its limit and nothing changed.
bool HandleToolbarClick(ViewerState* state, HWND window, int32_t x, int32_t y);

// Draws one button (face, border, glyph) into rect, its lines and glyph
// scaled to dpi. Every GDI object it creates is deleted before it returns;
// the dc's selection is restored.
void DrawToolbarButton(HDC dc, const RECT& rect, ToolbarButton kind, int32_t dpi);
