// The margin is up to four bands around the picture's rectangle:
//
//   +---------------------------+
//   |            top            |
//   +------+-----------+--------+
//   | left |  picture  | right  |
//   +------+-----------+--------+
//   |          bottom           |
//   +---------------------------+
#include "viewer/paint.h"

#include "viewer/toolbar.h"
#include "viewer/window_dpi.h"

namespace {

void PaintRaster(HDC dc, const ViewerState* state, const VisibleRegion& part) {
  const HDC memory = CreateCompatibleDC(dc);
  const HGDIOBJ previous = SelectObject(memory, state->raster);
  BitBlt(dc, part.destinationX, part.destinationY, part.width, part.height, memory, part.sourceX,
         part.sourceY, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
}

void PaintToolbar(HDC dc, const RECT& client, int32_t dpi) {
  const ToolbarRects layout = ToolbarLayout(client.right, dpi);
  for (int32_t index = 0; index < kToolbarButtonCount; ++index) {
    const ButtonRect& button = layout.button[index];
    const RECT rect{button.left, button.top, button.right, button.bottom};
    DrawToolbarButton(dc, rect, static_cast<ToolbarButton>(index), dpi);
  }
}

void PaintPicture(HDC dc, HWND window, const ViewerState* state, const RECT& client) {
  const int32_t dpi = WindowDpi(window);
  const VisibleRegion part = VisiblePart(state->rasterWidth, state->rasterHeight, state->scrollX,
                                         state->scrollY, client.right, client.bottom);
  // Around a raster smaller than the window: the background's light grey
  // (white, or dark grey for the dark background).
  const uint8_t grey = BackdropFor(state->background, dpi).light;
  FillMargin(dc, client, part, RGB(grey, grey, grey));
  PaintRaster(dc, state, part);
  PaintToolbar(dc, client, dpi);
}

void PaintUnavailable(HDC dc, RECT client) {
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawTextW(dc, L"SVG unavailable", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace

void FillMargin(HDC dc, const RECT& client, const VisibleRegion& picture, COLORREF colour) {
  const int32_t left = picture.destinationX;
  const int32_t top = picture.destinationY;
  const int32_t right = left + picture.width;
  const int32_t bottom = top + picture.height;
  const RECT bands[] = {
      {client.left, client.top, client.right, top},
      {client.left, top, left, bottom},
      {right, top, client.right, bottom},
      {client.left, bottom, client.right, client.bottom},
  };
  const HBRUSH brush = CreateSolidBrush(colour);
  for (const RECT& band : bands) {
    if (band.left < band.right && band.top < band.bottom) FillRect(dc, &band, brush);
  }
  DeleteObject(brush);
}

void PaintViewer(HWND window, const ViewerState* state) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  if (state && state->raster) {
    PaintPicture(dc, window, state, client);
  } else {
    PaintUnavailable(dc, client);
  }
  EndPaint(window, &paint);
}
