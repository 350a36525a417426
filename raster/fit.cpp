/*
 * Scales a document by the smaller of its two box ratios, so both sides fit.
 */
#include "raster/fit.h"

#include <algorithm>

FittedSize FitIntoBox(float documentWidth, float documentHeight, int32_t boxWidth,
                      int32_t boxHeight) {
  const int32_t cappedWidth = std::min(boxWidth, kMaxRasterSide);
  const int32_t cappedHeight = std::min(boxHeight, kMaxRasterSide);
  const float scale = std::min(static_cast<float>(cappedWidth) / documentWidth,
                               static_cast<float>(cappedHeight) / documentHeight);
  // Truncation can zero a thin side: 1024 x 1 in 256 x 256 gives 256 x 0.
  return {static_cast<int32_t>(scale * documentWidth),
          static_cast<int32_t>(scale * documentHeight)};
}
