// feConvolveMatrix: each output pixel a weighted sum of the pixels around
// it in a premultiplied image.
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
