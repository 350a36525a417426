// feTurbulence: Perlin noise (turbulence or fractal noise) as SVG 1.1
// defines it, with its own pseudo-random lattice from the seed, evaluated
// at each pixel's point in the filter's user space.
#pragma once

#include <array>

#include "raster/filters/filter_image.h"

struct Turbulence {
  double baseFrequencyX = 0;
  double baseFrequencyY = 0;
  int32_t octaves = 1;
  double seed = 0;
  bool fractalNoise = false;
  bool stitchTiles = false;
  std::array<double, 4> tile = {0, 0, 0, 0};  // x, y, width, height in user space
  // From the image's pixel (x, y) to user space: (a x + c y + e, b x + d y + f).
  std::array<double, 6> pixelToUser = {1, 0, 0, 1, 0, 0};
};

// Fills `out` (width x height) with the noise, premultiplied. At most 16
// octaves count; costs pixels x octaves x 4.
bool TurbulenceImage(int32_t width, int32_t height, const Turbulence& turbulence,
                     FilterImage& out, FilterBudget& budget);
