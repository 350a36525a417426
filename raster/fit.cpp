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

namespace {

// Where the drawn length goes along a side: the room it leaves (meet) or
// its overflow (slice), times the alignment. Equal ratios may leave a
// rounding's worth of room of the other sign, taken as none.
float Offset(float side, float drawn, float align, bool slice) {
  const float room = side - drawn;
  return (slice ? std::min(0.0f, room) : std::max(0.0f, room)) * align;
}

}  // namespace

Placement PlaceInRaster(float documentWidth, float documentHeight, int32_t width, int32_t height,
                        AspectRule rule) {
  const float rasterWidth = static_cast<float>(width);
  const float rasterHeight = static_cast<float>(height);
  const float across = rasterWidth / documentWidth;
  const float down = rasterHeight / documentHeight;
  if (rule.stretch) return {across, down, 0.0f, 0.0f};
  // The axis that sets the scale is filled from its first pixel exactly;
  // only the other one has room (or overflow) to place.
  if (rule.slice ? across >= down : across <= down) {
    return {across, across, 0.0f,
            Offset(rasterHeight, across * documentHeight, rule.alignY, rule.slice)};
  }
  return {down, down, Offset(rasterWidth, down * documentWidth, rule.alignX, rule.slice), 0.0f};
}
