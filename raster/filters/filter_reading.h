// A <filter> as the library describes it (lunasvg_hooks/filter_hooks.h),
// read into the engine's records (filter_graph.h).
//
// Coordinates: the filter region and primitive subregions are resolved in
// the element's user space (filterUnits, primitiveUnits; lengths with their
// units), mapped to device pixels by the element's matrix and cut to the
// layer by the caller. Lengths such as stdDeviation and dx are scaled by
// the matrix's scale in each direction, light positions mapped through it.
#pragma once

#include <vector>

#include "lunasvg_hooks/filter_hooks.h"
#include "raster/filters/filter_graph.h"

// The filter region in user space; false when it is empty (or the filter
// is in bounding-box units and the element has no area).
bool ReadFilterRegion(const dorpane::FilterNode& filter, const dorpane::FilterSpace& space,
                      dorpane::HookRect& region);

// The filter's primitives over its region (`region` in user space, `device`
// its device pixels). feImage draws its picture through `drawPicture`.
// False when one is a primitive the engine does not draw.
bool ReadPrimitives(const dorpane::FilterNode& filter, const dorpane::FilterSpace& space,
                    const dorpane::HookRect& region, const PixelRect& device,
                    dorpane::DrawPicture drawPicture, std::vector<FilterPrimitive>& primitives);
