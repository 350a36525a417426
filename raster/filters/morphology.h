// feMorphology and feTile: pictures rebuilt from neighbouring or repeated
// pixels of a premultiplied image, channel by channel.
#pragma once

#include "raster/filters/filter_image.h"

// Each channel becomes its minimum (erode) or maximum (dilate) over the
// (2 rx + 1) x (2 ry + 1) pixels around it; pixels beyond the image are
// transparent. Radii are whole pixels; the cost is pixels x (rx + ry).
bool Morphology(FilterImage& image, int32_t radiusX, int32_t radiusY, bool dilate,
                FilterBudget& budget);

// Fills the image with copies of `tile` (an area of `in`), laid edge to edge
// with one copy where the tile itself lies.
bool TileImage(const FilterImage& in, const PixelRect& tile, FilterImage& out,
               FilterBudget& budget);
