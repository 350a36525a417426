// Toolbar glue: clicks go to the view operations, drawing is plain GDI.
//
// A button is a light grey square with a grey border and a dark glyph: a
// magnifier with a minus (ZoomOut) or plus (ZoomIn) bar, or four corner
// brackets (Fit). Brush and pens live only within one DrawToolbarButton.
#include "viewer/toolbar.h"

namespace {

constexpr COLORREF kFaceColour = RGB(0xF0, 0xF0, 0xF0);
constexpr COLORREF kBorderColour = RGB(0xA0, 0xA0, 0xA0);
constexpr COLORREF kGlyphColour = RGB(0x40, 0x40, 0x40);

void Polyline3(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  LineTo(dc, x2, y2);
}

void Line(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void DrawFitGlyph(HDC dc, const RECT& r) {
  Polyline3(dc, r.left + 6, r.top + 12, r.left + 6, r.top + 6, r.left + 12, r.top + 6);
  Polyline3(dc, r.right - 12, r.top + 6, r.right - 6, r.top + 6, r.right - 6, r.top + 12);
  Polyline3(dc, r.left + 6, r.bottom - 12, r.left + 6, r.bottom - 6, r.left + 12, r.bottom - 6);
  Polyline3(dc, r.right - 12, r.bottom - 6, r.right - 6, r.bottom - 6, r.right - 6,
            r.bottom - 12);
}

void DrawMagnifierGlyph(HDC dc, const RECT& r, bool plus) {
  const int32_t cx = (r.left + r.right) / 2;
  const int32_t cy = (r.top + r.bottom) / 2;
  Ellipse(dc, cx - 8, cy - 8, cx + 4, cy + 4);
  Line(dc, cx + 3, cy + 3, cx + 10, cy + 10);
  Line(dc, cx - 5, cy - 2, cx + 1, cy - 2);
  if (plus) Line(dc, cx - 2, cy - 5, cx - 2, cy + 1);
}

}  // namespace

bool HandleToolbarClick(ViewerState* state, HWND window, int32_t x, int32_t y) {
  RECT client{};
  GetClientRect(window, &client);
  const std::optional<ToolbarButton> button = ToolbarButtonAt(ToolbarLayout(client.right), x, y);
  if (!button) return false;
  // Buttons zoom around the centre of the client area, not the click.
  const int32_t centreX = (client.right - client.left) / 2;
  const int32_t centreY = (client.bottom - client.top) / 2;
  switch (*button) {
    case ToolbarButton::ZoomIn:
      ZoomBySteps(state, window, +1, centreX, centreY);
      break;
    case ToolbarButton::ZoomOut:
      ZoomBySteps(state, window, -1, centreX, centreY);
      break;
    case ToolbarButton::Fit:
      ResetToFit(state, window);
      break;
  }
  return true;
}

void DrawToolbarButton(HDC dc, const RECT& rect, ToolbarButton kind) {
  const HBRUSH face = CreateSolidBrush(kFaceColour);
  const HPEN border = CreatePen(PS_SOLID, 1, kBorderColour);
  const HGDIOBJ previousBrush = SelectObject(dc, face);
  const HGDIOBJ previousPen = SelectObject(dc, border);
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);

  SelectObject(dc, GetStockObject(NULL_BRUSH));
  const HPEN glyph = CreatePen(PS_SOLID, 2, kGlyphColour);
  SelectObject(dc, glyph);
  if (kind == ToolbarButton::Fit) {
    DrawFitGlyph(dc, rect);
  } else {
    DrawMagnifierGlyph(dc, rect, kind == ToolbarButton::ZoomIn);
  }

  SelectObject(dc, previousBrush);
  SelectObject(dc, previousPen);
  DeleteObject(face);
  DeleteObject(border);
  DeleteObject(glyph);
}
