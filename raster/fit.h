// Fitting a drawing into a box, and placing it in the raster that comes out.
//
// The box is capped at kMaxRasterSide per side before anything else, so no
// raster is ever larger than 8192 x 8192 however far a large window zooms in.
// The scale and the products are single precision and truncate toward zero,
// so both deliverables compute the same integers (and the same placement,
// hence the same pixels).
#pragma once

#include <cstdint>

#include "raster/root_placement.h"

constexpr int32_t kMaxRasterSide = 8192;

struct FittedSize {
  int32_t width;
  int32_t height;
};

// documentWidth and documentHeight must be positive; the box may be anything,
// and a zero or negative box gives a zero or negative size.
FittedSize FitIntoBox(float documentWidth, float documentHeight, int32_t boxWidth,
                      int32_t boxHeight);

// Where a drawing goes in a raster of width x height, as a browser draws an
// image of that size: by the root's rule (root_placement.h), one scale for both
// axes with the room left along the other axis placed as the rule aligns it
// (by default shared equally: meet, centred), or each axis at its own ratio
// for a root that keeps no aspect ratio. The fitted size is truncated to
// whole pixels, so the fit's own scale would overshoot the truncated side
// by up to a pixel; meet takes the smaller of the raster's two ratios to the
// document, which cuts nothing off, slice the larger.
struct Placement {
  float scaleX;
  float scaleY;
  float x;  // the drawing's left edge in the raster, in pixels
  float y;  // its top edge
};

// documentWidth and documentHeight must be positive, width and height too.
Placement PlaceInRaster(float documentWidth, float documentHeight, int32_t width, int32_t height,
                        AspectRule rule);
