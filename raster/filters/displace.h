// feDisplacementMap: each output pixel taken from another pixel of a
// premultiplied image, where a map says.
#pragma once

#include "raster/filters/filter_image.h"

// out(x, y) = in(x + scale (X(x, y) - 0.5), y + scale (Y(x, y) - 0.5)), X and
// Y the map's straight channels (0 R, 1 G, 2 B, 3 A) in [0, 1]; scale in
// pixels. Beyond the image is transparent.
bool Displace(const FilterImage& in, const FilterImage& map, float scaleX, float scaleY,
              int xChannel, int yChannel, FilterImage& out, FilterBudget& budget);
