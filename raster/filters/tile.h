// feTile: a premultiplied image filled with copies of one area of another.
#pragma once

#include "raster/filters/filter_image.h"

// Fills the image with copies of `tile` (an area of `in`), laid edge to edge
// with one copy where the tile itself lies.
bool TileImage(const FilterImage& in, const PixelRect& tile, FilterImage& out,
               FilterBudget& budget);
