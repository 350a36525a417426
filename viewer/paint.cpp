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

#include <cwchar>

#include "viewer/toolbar.h"
#include "viewer/window_dpi.h"

namespace {

// A raster shown at another size than its own (while the sharp one renders)
// is stretched: the visible part maps to the same fraction of the bitmap.
int32_t ToBitmap(int32_t shown, int32_t bitmapSize, int32_t shownSize) {
  return static_cast<int32_t>(static_cast<int64_t>(shown) * bitmapSize / shownSize);
}

void PaintRaster(HDC dc, const ViewerState* state, const VisibleRegion& part) {
  const HDC memory = CreateCompatibleDC(dc);
  const HGDIOBJ previous = SelectObject(memory, state->raster);
  if (state->rasterWidth == state->bitmapWidth && state->rasterHeight == state->bitmapHeight) {
    BitBlt(dc, part.destinationX, part.destinationY, part.width, part.height, memory,
           part.sourceX, part.sourceY, SRCCOPY);
  } else {
    const int32_t left = ToBitmap(part.sourceX, state->bitmapWidth, state->rasterWidth);
    const int32_t top = ToBitmap(part.sourceY, state->bitmapHeight, state->rasterHeight);
    const int32_t right =
        ToBitmap(part.sourceX + part.width, state->bitmapWidth, state->rasterWidth);
    const int32_t bottom =
        ToBitmap(part.sourceY + part.height, state->bitmapHeight, state->rasterHeight);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, part.destinationX, part.destinationY, part.width, part.height, memory, left,
               top, right > left ? right - left : 1, bottom > top ? bottom - top : 1, SRCCOPY);
  }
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

void PaintText(HDC dc, RECT client, const wchar_t* text) {
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawTextW(dc, text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// The line under "SVG unavailable" when no renderer could draw the file:
// the user can act on it, or knows whom to tell.
const wchar_t* UnavailableText(RenderEnd end) {
  switch (end) {
    case RenderEnd::kRendererMissing:
      return L"The renderer program is missing beside the plug-in.";
    case RenderEnd::kRendererNotStarted:
      return L"The renderer program could not be started.";
    case RenderEnd::kSandboxFailed:
      return L"The renderer's sandbox could not be made.";
    case RenderEnd::kSandboxUnverified:
      return L"The renderer did not confirm its sandbox.";
    case RenderEnd::kRendererMismatch:
      return L"The renderer program is of another version.";
    default:
      return nullptr;  // a renderer ran: the file's own failure
  }
}

// "SVG unavailable", and under it why when no renderer could run.
void PaintUnavailable(HDC dc, RECT client, RenderEnd end) {
  const wchar_t* why = UnavailableText(end);
  if (!why) {
    PaintText(dc, client, L"SVG unavailable");
    return;
  }
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const LONG line = metrics.tmHeight + metrics.tmExternalLeading;
  const LONG middle = (client.top + client.bottom) / 2;
  RECT first = {client.left, middle - line, client.right, middle};
  RECT second = {client.left, middle, client.right, middle + line};
  DrawTextW(dc, L"SVG unavailable", -1, &first, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
  DrawTextW(dc, why, -1, &second, DT_CENTER | DT_TOP | DT_SINGLELINE);
}

// A file that has not drawn yet: how long its first render has run, in
// whole seconds.
void PaintProgress(HDC dc, const ViewerState* state, RECT client) {
  const uint64_t seconds = (GetTickCount64() - state->renderStart) / 1000;
  wchar_t text[64];
  std::swprintf(text, 64, L"Rendering\u2026 %u s", static_cast<unsigned>(seconds));
  PaintText(dc, client, text);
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
  } else if (state && state->ticket != 0) {
    PaintProgress(dc, state, client);
  } else {
    PaintUnavailable(dc, client, state ? state->lastEnd : RenderEnd::kDrawn);
  }
  EndPaint(window, &paint);
}
