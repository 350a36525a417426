/*
 * Supplies what filter primitives build on: zeroed images, clipping to a rectangle, byte and float
 * conversion, and the charge made before work starts. No state is kept here; budget and image
 * belong to the caller and change in place.
 */
#include "raster/filters/filter_image.h"

#include <algorithm>
#include <cstring>

bool ChargeBudget(FilterBudget& budget, uint64_t cost) {
  if (cost > budget.remaining || (budget.cancel && *budget.cancel != 0)) return false;
  budget.remaining -= cost;
  return true;
}

uint8_t UnitToByte(float value) {
  // The negated test also catches NaN, which would otherwise reach the cast.
  if (!(value > 0)) return 0;
  return value >= 1 ? 255 : uint8_t(value * 255.f + 0.5f);
}

FilterImage BlankImage(int32_t width, int32_t height) {
  FilterImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(size_t(width) * size_t(height) * 4, 0);
  return image;
}

void ClearOutside(FilterImage& image, const PixelRect& area) {
  const int32_t left = std::clamp(area.left, 0, image.width);
  // Clamping from left up keeps an area outside the image empty: 12 to 15 in a width of 10 becomes
  // 10 to 10, never a negative length for memset.
  const int32_t right = std::clamp(area.right, left, image.width);
  const int32_t top = std::clamp(area.top, 0, image.height);
  const int32_t bottom = std::clamp(area.bottom, top, image.height);
  const size_t rowBytes = size_t(image.width) * 4;
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* row = image.pixels.data() + size_t(y) * rowBytes;
    if (y < top || y >= bottom) {
      std::memset(row, 0, rowBytes);
      continue;
    }
    std::memset(row, 0, size_t(left) * 4);
    std::memset(row + size_t(right) * 4, 0, size_t(image.width - right) * 4);
  }
}

float StraightChannel(const uint8_t* pixel, int channel) {
  if (channel == 3) return pixel[3] / 255.f;
  return pixel[3] == 0 ? 0.f : std::min(1.f, float(pixel[channel]) / float(pixel[3]));
}
