// Gaussian blur of a premultiplied image, each direction on its own.
// Deviations are in pixels. At 2 and above a direction is blurred by three
// successive box blurs of width floor(d * 3 * sqrt(2 * pi) / 4 + 0.5), the
// approximation SVG describes (an even width shifts the first two boxes half
// a pixel each way and widens the third by one); below 2, by the sampled
// Gaussian itself, out to three deviations. Pixels beyond the image count as
// transparent. Integer sums once the kernel is known, and a box's rounded
// average computed exactly (floats only where that is proven), so every
// build gives the same bytes.
#pragma once

#include "raster/filters/filter_image.h"

// The blur's reach in pixels on one side for a deviation: how far a pixel's
// colour spreads.
int32_t BlurReach(float deviation);

// The pixel operations a blur of a width x height image costs: one for
// every pixel, plus per direction the sampled kernel's taps, or the three
// boxes' visits and the sums they start each line with. It does not grow
// with a box's width past the image.
uint64_t BlurCost(int32_t width, int32_t height, float deviationX, float deviationY);

// False, with the image untouched, when the budget cannot pay for it.
bool GaussianBlur(FilterImage& image, float deviationX, float deviationY, FilterBudget& budget);
