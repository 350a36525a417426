// The kernel is applied turned by half a turn, as SVG defines the
// convolution; colours may come out above their alpha and are clamped to it.
#include "raster/filters/convolve.h"

#include <algorithm>

namespace {

// The pixel at (x, y), or false for a transparent one beyond the edge.
bool Sample(const FilterImage& image, int32_t x, int32_t y, EdgeMode mode, const uint8_t*& pixel) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
    if (mode == EdgeMode::None) return false;
    if (mode == EdgeMode::Duplicate) {
      x = std::clamp(x, 0, image.width - 1);
      y = std::clamp(y, 0, image.height - 1);
    } else {
      x = ((x % image.width) + image.width) % image.width;
      y = ((y % image.height) + image.height) % image.height;
    }
  }
  pixel = &image.pixels[(size_t(y) * image.width + size_t(x)) * 4];
  return true;
}

}  // namespace

bool Convolve(FilterImage& image, const ConvolveMatrix& m, FilterBudget& budget) {
  const size_t size = size_t(m.orderX) * size_t(m.orderY);
  if (m.orderX <= 0 || m.orderY <= 0 || m.kernel.size() != size || m.divisor == 0) return false;
  // Each tap tests the edge mode and multiplies and adds four float
  // channels: six pixel operations.
  if (!ChargeBudget(budget, uint64_t(image.width) * uint64_t(image.height) * size * 6)) {
    return false;
  }
  FilterImage out = BlankImage(image.width, image.height);
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int32_t i = 0; i < m.orderY; ++i) {
        for (int32_t j = 0; j < m.orderX; ++j) {
          const uint8_t* pixel = nullptr;
          if (!Sample(image, x - m.targetX + j, y - m.targetY + i, m.edgeMode, pixel)) continue;
          const float weight = m.kernel[size - 1 - (size_t(i) * m.orderX + size_t(j))];
          for (int c = 0; c < 4; ++c) {
            sum[c] += weight * (m.preserveAlpha ? StraightChannel(pixel, c) : pixel[c] / 255.f);
          }
        }
      }
      uint8_t* o = &out.pixels[(size_t(y) * image.width + size_t(x)) * 4];
      const uint8_t* self = &image.pixels[(size_t(y) * image.width + size_t(x)) * 4];
      const float alpha = m.preserveAlpha ? self[3] / 255.f
                                          : std::clamp(sum[3] / m.divisor + m.bias, 0.f, 1.f);
      for (int c = 0; c < 3; ++c) {
        const float value = sum[c] / m.divisor + m.bias * (m.preserveAlpha ? 1.f : alpha);
        o[c] = UnitToByte(m.preserveAlpha ? std::clamp(value, 0.f, 1.f) * alpha
                                      : std::min(value, alpha));
      }
      o[3] = UnitToByte(alpha);
    }
  }
  image = std::move(out);
  return true;
}
