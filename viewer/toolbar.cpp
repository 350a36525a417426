// Toolbar glue: clicks go to the view operations, drawing is plain GDI.
//
// A button is a light grey square with a grey border and a dark glyph: a
// magnifier with a minus (ZoomOut) or plus (ZoomIn) bar, or four corner
// brackets (Fit). Every length below is at 96 DPI and scaled to the
// window's. Brush and pens live only within one DrawToolbarButton.
#include "viewer/toolbar.h"

#include "viewer/dpi_scale.h"
#include "viewer/window_dpi.h"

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

void DrawFitGlyph(HDC dc, const RECT& r, int32_t dpi) {
  const int32_t inset = ScaleForDpi(6, dpi);
  const int32_t reach = ScaleForDpi(12, dpi);
  Polyline3(dc, r.left + inset, r.top + reach, r.left + inset, r.top + inset, r.left + reach,
            r.top + inset);
  Polyline3(dc, r.right - reach, r.top + inset, r.right - inset, r.top + inset, r.right - inset,
            r.top + reach);
  Polyline3(dc, r.left + inset, r.bottom - reach, r.left + inset, r.bottom - inset, r.left + reach,
            r.bottom - inset);
  Polyline3(dc, r.right - reach, r.bottom - inset, r.right - inset, r.bottom - inset, r.right - inset,
            r.bottom - reach);
}

void DrawMagnifierGlyph(HDC dc, const RECT& r, bool plus, int32_t dpi) {
  const int32_t cx = (r.left + r.right) / 2;
  const int32_t cy = (r.top + r.bottom) / 2;
  auto s = [dpi](int32_t value) { return ScaleForDpi(value, dpi); };
  Ellipse(dc, cx - s(8), cy - s(8), cx + s(4), cy + s(4));
  Line(dc, cx + s(3), cy + s(3), cx + s(10), cy + s(10));
  Line(dc, cx - s(5), cy - s(2), cx + s(1), cy - s(2));
  if (plus) Line(dc, cx - s(2), cy - s(5), cx - s(2), cy + s(1));
}

}  // namespace

bool HandleToolbarClick(ViewerState* state, HWND window, int32_t x, int32_t y) {
  RECT client{};
  GetClientRect(window, &client);
  const std::optional<ToolbarButton> button =
      ToolbarButtonAt(ToolbarLayout(client.right, WindowDpi(window)), x, y);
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

void DrawToolbarButton(HDC dc, const RECT& rect, ToolbarButton kind, int32_t dpi) {
  const HBRUSH face = CreateSolidBrush(kFaceColour);
  const HPEN border = CreatePen(PS_SOLID, ScaleForDpi(1, dpi), kBorderColour);
  const HGDIOBJ previousBrush = SelectObject(dc, face);
  const HGDIOBJ previousPen = SelectObject(dc, border);
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);

  SelectObject(dc, GetStockObject(NULL_BRUSH));
  const HPEN glyph = CreatePen(PS_SOLID, ScaleForDpi(2, dpi), kGlyphColour);
  SelectObject(dc, glyph);
  if (kind == ToolbarButton::Fit) {
    DrawFitGlyph(dc, rect, dpi);
  } else {
    DrawMagnifierGlyph(dc, rect, kind == ToolbarButton::ZoomIn, dpi);
  }

  SelectObject(dc, previousBrush);
  SelectObject(dc, previousPen);
  DeleteObject(face);
  DeleteObject(border);
  DeleteObject(glyph);
}
