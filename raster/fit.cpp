#include "raster/fit.h"

#include <algorithm>

FittedSize FitIntoBox(float documentWidth, float documentHeight, int32_t boxWidth,
                      int32_t boxHeight) {
  const int32_t cappedWidth = std::min(boxWidth, kMaxRasterSide);
  const int32_t cappedHeight = std::min(boxHeight, kMaxRasterSide);
  const float scale = std::min(static_cast<float>(cappedWidth) / documentWidth,
                               static_cast<float>(cappedHeight) / documentHeight);
  return {static_cast<int32_t>(scale * documentWidth),
          static_cast<int32_t>(scale * documentHeight)};
}

namespace {

// Half the room a drawn length leaves in the raster's side.
float Room(float side, float drawn) { return std::max(0.0f, (side - drawn) * 0.5f); }

}  // namespace

Placement PlaceInRaster(float documentWidth, float documentHeight, int32_t width, int32_t height) {
  const float rasterWidth = static_cast<float>(width);
  const float rasterHeight = static_cast<float>(height);
  const float across = rasterWidth / documentWidth;
  const float down = rasterHeight / documentHeight;
  // The axis that sets the scale is filled from its first pixel exactly;
  // only the other one has room to share. Equal ratios may leave a rounding's
  // worth of room below zero.
  if (across <= down) return {across, 0.0f, Room(rasterHeight, across * documentHeight)};
  return {down, Room(rasterWidth, down * documentWidth), 0.0f};
}
