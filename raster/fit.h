// Fitting a drawing into a box, and placing it in the raster that comes out.
//
// The box is capped at kMaxRasterSide per side before anything else, so no
// raster is ever larger than 8192 x 8192 however far a large window zooms in.
// The scale and the products are single precision and truncate toward zero,
// so both deliverables compute the same integers (and the same placement,
// hence the same pixels).
#pragma once

#include <cstdint>

constexpr int32_t kMaxRasterSide = 8192;

struct FittedSize {
  int32_t width;
  int32_t height;
};

// documentWidth and documentHeight must be positive; the box may be anything,
// and a zero or negative box gives a zero or negative size.
FittedSize FitIntoBox(float documentWidth, float documentHeight, int32_t boxWidth,
                      int32_t boxHeight);

// Where a drawing goes in a raster of width x height: one scale for both
// axes, and the room left along one axis shared equally on both sides, as a
// browser draws an image of that size (preserveAspectRatio's default, meet
// and centred). The fitted size is truncated to whole pixels, so the fit's
// own scale would overshoot the truncated side by up to a pixel; the smaller
// of the raster's two ratios to the document cuts nothing off. Drawing each
// axis at its own ratio instead would squeeze the drawing along one axis.
struct Placement {
  float scale;
  float x;  // the drawing's left edge in the raster, in pixels
  float y;  // its top edge
};

// documentWidth and documentHeight must be positive, width and height too.
Placement PlaceInRaster(float documentWidth, float documentHeight, int32_t width, int32_t height);
