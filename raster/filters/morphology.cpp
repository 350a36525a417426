// Morphology runs in two passes, rows then columns, each a plain scan of
// the window: radii are bounded by the budget, which charges the window.
#include "raster/filters/morphology.h"

#include <algorithm>

namespace {

// Works on one axis, so the second call sees the first one's result; the minimum or maximum of row
// minima or maxima equals that over the whole rectangle.
void MorphologyLines(FilterImage& image, int32_t radius, bool dilate, bool horizontal) {
  if (radius <= 0) return;
  const int32_t count = horizontal ? image.width : image.height;
  const int32_t lines = horizontal ? image.height : image.width;
  const size_t step = horizontal ? 4 : size_t(image.width) * 4;
  const size_t lineStep = horizontal ? size_t(image.width) * 4 : 4;
  // Results go to a separate buffer because later windows still read the unfiltered neighbours.
  std::vector<uint8_t> out(image.pixels.size());
  for (int32_t line = 0; line < lines; ++line) {
    const uint8_t* in = image.pixels.data() + size_t(line) * lineStep;
    uint8_t* result = out.data() + size_t(line) * lineStep;
    for (int32_t i = 0; i < count; ++i) {
      for (int channel = 0; channel < 4; ++channel) {
        // Beyond the image counts as transparent, so erosion eats edges.
        uint8_t value = dilate ? 0 : (i - radius < 0 || i + radius >= count ? 0 : 255);
        // With count 5 and radius 1, i = 0 scans 0..1 and i = 2 scans 1..3. Erosion at 0 and 4
        // starts from 0, which the minimum can't raise.
        const int32_t from = std::max(i - radius, 0), to = std::min(i + radius, count - 1);
        for (int32_t k = from; k <= to; ++k) {
          const uint8_t v = in[size_t(k) * step + channel];
          value = dilate ? std::max(value, v) : std::min(value, v);
        }
        result[size_t(i) * step + channel] = value;
      }
    }
  }
  image.pixels.swap(out);
}

}  // namespace

bool Morphology(FilterImage& image, int32_t radiusX, int32_t radiusY, bool dilate,
                FilterBudget& budget) {
  const uint64_t window = uint64_t(std::max(radiusX, 0)) + uint64_t(std::max(radiusY, 0));
  // Charged before any pixel changes, so a refusal leaves the image as it was. Two zero radii
  // still cost one unit per pixel.
  if (!ChargeBudget(budget, uint64_t(image.width) * uint64_t(image.height) *
                                std::max<uint64_t>(window * 4, 1))) {
    return false;
  }
  MorphologyLines(image, radiusX, dilate, true);
  MorphologyLines(image, radiusY, dilate, false);
  return true;
}
