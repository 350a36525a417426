// Primitives that move, fill or combine premultiplied images of one size:
// feOffset, feFlood, feBlend, feComposite and feMerge. Each returns a new
// image (or false, when the budget cannot pay for it: a few pixel operations
// a pixel and input).
#pragma once

#include <array>
#include <vector>

#include "raster/filters/filter_image.h"

enum class BlendMode {
  Normal, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, HardLight,
  SoftLight, Difference, Exclusion, Hue, Saturation, Color, Luminosity
};

enum class CompositeOperator { Over, In, Out, Atop, Xor, Arithmetic };

// Moves the picture by whole pixels (right and down for positive values).
bool OffsetImage(const FilterImage& in, int32_t dx, int32_t dy, FilterImage& out,
                 FilterBudget& budget);

// Fills a width x height image with one premultiplied colour.
bool FloodImage(int32_t width, int32_t height, const std::array<uint8_t, 4>& premultiplied,
                FilterImage& out, FilterBudget& budget);

// `top` (in) blended onto `bottom` (in2).
bool BlendImages(const FilterImage& top, const FilterImage& bottom, BlendMode mode,
                 FilterImage& out, FilterBudget& budget);

// Porter-Duff `first` (in) with `second` (in2); k holds k1..k4 for Arithmetic.
bool CompositeImages(const FilterImage& first, const FilterImage& second, CompositeOperator op,
                     const std::array<float, 4>& k, FilterImage& out, FilterBudget& budget);

// Each layer over the ones before it, the first at the bottom.
bool MergeImages(const std::vector<const FilterImage*>& layers, int32_t width, int32_t height,
                 FilterImage& out, FilterBudget& budget);
