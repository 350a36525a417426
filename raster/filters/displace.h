// feConvolveMatrix and feDisplacementMap: each output pixel gathered from
// other pixels of a premultiplied image, by a kernel or by a map.
#pragma once

#include <vector>

#include "raster/filters/filter_image.h"

enum class EdgeMode { Duplicate, Wrap, None };

struct ConvolveMatrix {
  int32_t orderX = 3;
  int32_t orderY = 3;
  std::vector<float> kernel;  // orderX * orderY values, row by row
  float divisor = 1;
  float bias = 0;
  int32_t targetX = 1;
  int32_t targetY = 1;
  EdgeMode edgeMode = EdgeMode::Duplicate;
  bool preserveAlpha = false;
};

// Costs pixels x kernel size.
bool Convolve(FilterImage& image, const ConvolveMatrix& matrix, FilterBudget& budget);

// out(x, y) = in(x + scale (X(x, y) - 0.5), y + scale (Y(x, y) - 0.5)), X and
// Y the map's straight channels (0 R, 1 G, 2 B, 3 A) in [0, 1]; scale in
// pixels. Beyond the image is transparent.
bool Displace(const FilterImage& in, const FilterImage& map, float scaleX, float scaleY,
              int xChannel, int yChannel, FilterImage& out, FilterBudget& budget);
