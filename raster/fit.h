// Fitting a drawing into a box.
//
// The box is capped at kMaxRasterSide per side before anything else, so no
// raster is ever larger than 8192 x 8192 however far a large window zooms in.
// The scale and the products are single precision and truncate toward zero,
// so both deliverables compute the same integers.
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
