// View geometry of a viewer window, free of any window: zoom steps, centring,
// zoom anchoring, scroll clamps, wheel accumulation and the visible part.
//
// Coordinates are client pixels, origin top-left, y downwards. A raster
// smaller than the client area is centred (offset > 0, scroll 0); a larger
// one is shown from its scroll position (offset 0):
//
//   client  +--------------------------+        +-----------+ client
//           |   offset                 |        |  scroll   |
//           |  +-------------+         |   +----|-----------|---+ raster
//           |  |   raster    |         |   |    | visible   |   |
//           |  +-------------+         |   |    +-----------+   |
//           +--------------------------+   +--------------------+
//
// Zoom, anchor fractions and their products are single precision; every
// float-to-integer conversion truncates toward zero, so both deliverables
// compute the same integers.
#pragma once

#include <cstdint>

constexpr float kMinZoom = 0.1f;
constexpr float kMaxZoom = 8.0f;
constexpr int32_t kWheelNotch = 120;
// Panning by keyboard and horizontal wheel, in pixels at 96 DPI: an arrow
// key moves one step, a page keeps one step of overlap, a wheel notch moves
// three steps.
constexpr int32_t kPanStep = 20;

// zoom x 1.1^steps (the power rounded to single precision), clamped to
// [kMinZoom, kMaxZoom].
float NextZoom(float zoom, int32_t steps);

// Where a raster of rasterSize starts in a client of clientSize along one
// axis: half the spare room when it is smaller, else 0.
int32_t CentringOffset(int32_t clientSize, int32_t rasterSize);

// One axis of a zoom step: the scroll that keeps the drawing's point under
// anchor in place when a raster of oldRasterSize (>= 1) is replaced by one
// of newRasterSize, clamped to the new raster. An anchor off a centred
// raster holds the nearer edge of it.
//
//   before:  scroll + (anchor - offset) = f * oldRasterSize
//   after:   scroll' = trunc(f * newRasterSize) - anchor + offset'
int32_t AnchoredZoomScroll(int32_t scroll, int32_t anchor, int32_t clientSize,
                           int32_t oldRasterSize, int32_t newRasterSize);

// One axis of a drag: the drawing follows the mouse (moving right shows
// more of its left), clamped to the raster.
int32_t DragScroll(int32_t startScroll, int32_t startMouse, int32_t mouse, int32_t rasterSize,
                   int32_t clientSize);

// scroll limited to [0, max(0, rasterSize - clientSize)].
int32_t ClampScroll(int32_t scroll, int32_t rasterSize, int32_t clientSize);

// How far Page Up/Down move in a client of clientSize: all of it but one
// step of overlap, and never less than one step.
int32_t PageStep(int32_t clientSize, int32_t step);

// How far the horizontal wheel pans for delta (positive: to the right), in
// proportion for wheels finer than a notch, truncated toward zero.
int32_t WheelPan(int32_t delta, int32_t step);

// Pending wheel movement split into whole notches and what is left over.
struct WheelSplit {
  int32_t steps;      // whole notches, toward zero
  int32_t remainder;  // same sign as the input, |remainder| < kWheelNotch
};
WheelSplit SplitWheel(int32_t pending);

// What a paint copies: the raster rectangle of width x height starting at
// (sourceX, sourceY) goes to (destinationX, destinationY) in the client.
struct VisibleRegion {
  int32_t destinationX, destinationY;
  int32_t width, height;
  int32_t sourceX, sourceY;
};
VisibleRegion VisiblePart(int32_t rasterWidth, int32_t rasterHeight, int32_t scrollX,
                          int32_t scrollY, int32_t clientWidth, int32_t clientHeight);
