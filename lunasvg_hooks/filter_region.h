// Where the library cuts a filtered layer under a rotation or skew, asked by
// our lunasvg patch 0010-filter-effects once ApplyFilterEffect (filter_hooks.h)
// has written the filtered picture; answered by filter_region.cpp.
#pragma once

#include <array>

#include "lunasvg_hooks/filter_hooks.h"

namespace dorpane {

struct HookPoint {
  float x = 0;
  float y = 0;
};

// Under a rotation or a skew the filter region is a slanted rectangle in
// device pixels, while the engine fills the upright pixels around it: the
// corners, in device pixels and in order around it, of `written` (user
// space) grown to whole pixels along its own axes, as an upright region is
// grown to whole device pixels, so that a region thinner than a pixel still
// shows what it holds. The library cuts away what lies outside them. False
// when `matrix` neither rotates nor skews: there is nothing to cut.
bool SlantedRegionCorners(const HookMatrix& matrix, const HookRect& written,
                          std::array<HookPoint, 4>& corners);

}  // namespace dorpane
