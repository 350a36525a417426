/*
 * Repeats one area of an image across a blank image of the same size, by tracing each output pixel
 * back to the source pixel it copies.
 */
#include "raster/filters/tile.h"

#include <algorithm>

namespace {

// The position in [origin, origin + size) that value repeats onto.
int32_t Wrap(int32_t value, int32_t origin, int32_t size) {
  const int32_t offset = (value - origin) % size;
  // The remainder takes the sign of the dividend, so positions before the origin need a shift:
  // value 1, origin 3, size 5 gives -2, then 3 + 3 = 6.
  return origin + (offset < 0 ? offset + size : offset);
}

}  // namespace

bool TileImage(const FilterImage& in, const PixelRect& tile, FilterImage& out,
               FilterBudget& budget) {
  if (!ChargeBudget(budget, uint64_t(in.width) * uint64_t(in.height))) return false;
  out = BlankImage(in.width, in.height);
  const PixelRect area = {std::max(tile.left, 0), std::max(tile.top, 0),
                          std::min(tile.right, in.width), std::min(tile.bottom, in.height)};
  // An area clipped to nothing succeeds with a blank result, and never reaches Wrap as a zero
  // divisor.
  if (area.right <= area.left || area.bottom <= area.top) return true;
  const int32_t width = area.right - area.left, height = area.bottom - area.top;
  for (int32_t y = 0; y < in.height; ++y) {
    const int32_t fromY = Wrap(y, area.top, height);
    for (int32_t x = 0; x < in.width; ++x) {
      const int32_t fromX = Wrap(x, area.left, width);
      std::copy_n(&in.pixels[(size_t(fromY) * in.width + size_t(fromX)) * 4], 4,
                  &out.pixels[(size_t(y) * in.width + size_t(x)) * 4]);
    }
  }
  return true;
}
