// The slanted filter region's corners (interface in filter_region.h). The
// arithmetic is in float and in the order the library maps points, so that
// the cut lands on the pixels the library's own mapping would give. Built
// into lunasvg.
#include "lunasvg_hooks/filter_region.h"

#include <cmath>

namespace dorpane {
namespace {

// The region grown to whole pixels along its own axes; unchanged where the
// matrix flattens an axis.
HookRect WholePixelsAlong(const HookMatrix& m, const HookRect& region) {
  const float xScale = std::sqrt(m.a * m.a + m.b * m.b);
  const float yScale = std::sqrt(m.c * m.c + m.d * m.d);
  if (!(xScale > 0) || !(yScale > 0)) return region;
  const float left = std::floor(region.x * xScale) / xScale;
  const float top = std::floor(region.y * yScale) / yScale;
  const float right = std::ceil((region.x + region.width) * xScale) / xScale;
  const float bottom = std::ceil((region.y + region.height) * yScale) / yScale;
  return {left, top, right - left, bottom - top};
}

HookPoint Map(const HookMatrix& m, float x, float y) {
  return {x * m.a + y * m.c + m.e, x * m.b + y * m.d + m.f};
}

}  // namespace

bool SlantedRegionCorners(const HookMatrix& matrix, const HookRect& written,
                          std::array<HookPoint, 4>& corners) {
  if (matrix.b == 0 && matrix.c == 0) return false;
  const HookRect r = WholePixelsAlong(matrix, written);
  const float right = r.x + r.width;
  const float bottom = r.y + r.height;
  corners = {Map(matrix, r.x, r.y), Map(matrix, right, r.y), Map(matrix, right, bottom),
             Map(matrix, r.x, bottom)};
  return true;
}

}  // namespace dorpane
