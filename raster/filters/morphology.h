// feMorphology: a premultiplied image rebuilt, channel by channel, from the
// minimum or maximum of the pixels around each one.
#pragma once

#include "raster/filters/filter_image.h"

// Each channel becomes its minimum (erode) or maximum (dilate) over the
// (2 rx + 1) x (2 ry + 1) pixels around it; pixels beyond the image are
// transparent. Radii are whole pixels; the cost is pixels x (rx + ry).
bool Morphology(FilterImage& image, int32_t radiusX, int32_t radiusY, bool dilate,
                FilterBudget& budget);
