// Gaussian blur of a premultiplied image, each direction on its own.
// Deviations are in pixels. At 2 and above a direction is blurred by three
// successive box blurs of width floor(d * 3 * sqrt(2 * pi) / 4 + 0.5), the
// approximation SVG describes (an even width shifts the first two boxes half
// a pixel each way and widens the third by one); below 2, by the sampled
// Gaussian itself, out to three deviations. Pixels beyond the image count as
// transparent. Integer arithmetic only once the kernel is known, so every
// build gives the same bytes.
#pragma once

#include "raster/filters/filter_image.h"

// The blur's reach in pixels on one side for a deviation: what its cost and
// a drop shadow's margin are measured by.
int32_t BlurReach(float deviation);

// False, with the image untouched, when the budget cannot pay for it.
bool GaussianBlur(FilterImage& image, float deviationX, float deviationY, FilterBudget& budget);
