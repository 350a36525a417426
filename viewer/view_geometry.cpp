// View geometry: the arithmetic behind zooming, anchoring and panning.
//
// Each function is one axis or one value at a time; the viewer applies them
// to x and y in turn. See view_geometry.h for the coordinate model.
#include "viewer/view_geometry.h"

#include <algorithm>
#include <cmath>

// Turns zoom, scroll and mouse values into new ones, one axis at a time except for the visible
// rectangle, and keeps no state between calls. Zoom anchoring and dragging both finish in
// ClampScroll, so their results fit the raster size passed in. CentringOffset is shared by
// anchoring and VisiblePart, so both place a small raster identically.
float NextZoom(float zoom, int32_t steps) {
  const float power = static_cast<float>(std::pow(static_cast<double>(1.1f), steps));
  const float product = zoom * power;
  return std::min(std::max(product, kMinZoom), kMaxZoom);
}

int32_t CentringOffset(int32_t clientSize, int32_t rasterSize) {
  return clientSize > rasterSize ? (clientSize - rasterSize) / 2 : 0;
}

int32_t ClampScroll(int32_t scroll, int32_t rasterSize, int32_t clientSize) {
  const int32_t limit = rasterSize > clientSize ? rasterSize - clientSize : 0;
  return std::min(std::max(scroll, 0), limit);
}

namespace {

float AnchorFraction(int32_t scroll, int32_t anchor, int32_t offset, int32_t rasterSize) {
  // An anchor in the margin before the raster counts as its near edge, and the min below does the
  // same for the far edge.
  const int32_t onRaster = std::max(0, anchor - offset);
  return static_cast<float>(scroll + std::min(onRaster, rasterSize)) /
         static_cast<float>(rasterSize);
}

}  // namespace

// With client 400, scroll 100 and anchor 200, growing from 800 to 880 gives fraction 300/800 =
// 0.375, then 330 - 200 = 130.
int32_t AnchoredZoomScroll(int32_t scroll, int32_t anchor, int32_t clientSize,
                           int32_t oldRasterSize, int32_t newRasterSize) {
  const float fraction =
      AnchorFraction(scroll, anchor, CentringOffset(clientSize, oldRasterSize), oldRasterSize);
  const int32_t unclamped = static_cast<int32_t>(static_cast<float>(newRasterSize) * fraction) -
                            anchor + CentringOffset(clientSize, newRasterSize);
  return ClampScroll(unclamped, newRasterSize, clientSize);
}

int32_t DragScroll(int32_t startScroll, int32_t startMouse, int32_t mouse, int32_t rasterSize,
                   int32_t clientSize) {
  return ClampScroll(startScroll + startMouse - mouse, rasterSize, clientSize);
}

int32_t PageStep(int32_t clientSize, int32_t step) { return std::max(clientSize - step, step); }

// Multiplying before dividing keeps partial notches: delta 40 with step 20 gives 2400 / 120 = 20.
int32_t WheelPan(int32_t delta, int32_t step) { return delta * 3 * step / kWheelNotch; }

WheelSplit SplitWheel(int32_t pending) {
  if (pending >= kWheelNotch || pending <= -kWheelNotch) {
    // Division truncates toward zero, so -250 splits into -2 steps and remainder -10.
    return {pending / kWheelNotch, pending % kWheelNotch};
  }
  return {0, pending};
}

// The scroll is passed through unclamped, so it must already be within ClampScroll's range for the
// source rectangle to stay inside the raster.
VisibleRegion VisiblePart(int32_t rasterWidth, int32_t rasterHeight, int32_t scrollX,
                          int32_t scrollY, int32_t clientWidth, int32_t clientHeight) {
  return {CentringOffset(clientWidth, rasterWidth),
          CentringOffset(clientHeight, rasterHeight),
          std::min(rasterWidth, clientWidth),
          std::min(rasterHeight, clientHeight),
          scrollX,
          scrollY};
}
