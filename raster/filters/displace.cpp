/*
 * Picks a source position for each output pixel from the map's pixel at the same place and copies
 * the input pixel whole, with no blending of neighbours. The map must cover the input's size.
 */
#include "raster/filters/displace.h"

#include <algorithm>
#include <cmath>

bool Displace(const FilterImage& in, const FilterImage& map, float scaleX, float scaleY,
              int xChannel, int yChannel, FilterImage& out, FilterBudget& budget) {
  // A map lookup, a rounded source position and a copy: five pixel operations.
  if (!ChargeBudget(budget, uint64_t(in.width) * uint64_t(in.height) * 5)) return false;
  out = BlankImage(in.width, in.height);
  for (int32_t y = 0; y < in.height; ++y) {
    for (int32_t x = 0; x < in.width; ++x) {
      const uint8_t* m = &map.pixels[(size_t(y) * map.width + size_t(x)) * 4];
      // Adding 0.5 before floor rounds to the nearest pixel: x 10, scale 20 and a channel of 1
      // give floor(20.5) = 20.
      const int32_t fromX =
          int32_t(std::floor(float(x) + scaleX * (StraightChannel(m, xChannel) - 0.5f) + 0.5f));
      const int32_t fromY =
          int32_t(std::floor(float(y) + scaleY * (StraightChannel(m, yChannel) - 0.5f) + 0.5f));
      if (fromX < 0 || fromY < 0 || fromX >= in.width || fromY >= in.height) continue;
      std::copy_n(&in.pixels[(size_t(fromY) * in.width + size_t(fromX)) * 4], 4,
                  &out.pixels[(size_t(y) * in.width + size_t(x)) * 4]);
    }
  }
  return true;
}
