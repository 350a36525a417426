// A filter as the engine runs it: primitives in document order over images
// of the filter region's pixel size. Each primitive reads its inputs by name
// ("SourceGraphic", "SourceAlpha", an earlier `result`; empty means the
// previous primitive's result, or the source for the first), works in
// linearRGB or sRGB as its color-interpolation-filters says, and keeps only
// its subregion. Lengths are already in device pixels. filter_reading.h
// reads the drawing's attributes into these records; the engine knows no SVG
// syntax.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "raster/filters/color.h"
#include "raster/filters/combine.h"
#include "raster/filters/convolve.h"
#include "raster/filters/displace.h"
#include "raster/filters/filter_image.h"
#include "raster/filters/lighting.h"
#include "raster/filters/turbulence.h"

enum class PrimitiveKind {
  GaussianBlur, Offset, Flood, Blend, Composite, Merge, ColorMatrix, ComponentTransfer, DropShadow,
  Morphology, Tile, Lighting, ConvolveMatrix, DisplacementMap, Turbulence, Image
};

struct FilterPrimitive {
  PrimitiveKind kind = PrimitiveKind::Merge;
  std::string in;
  std::string in2;
  std::vector<std::string> mergeInputs;
  std::string result;
  PixelRect subregion;
  // What a feTile of this result repeats is its subregion, or for a
  // feOffset without one of its own, its input's: the references tile the
  // moved picture within where it was made, and clip it nowhere else.
  bool keepsInputArea = false;
  bool linearRgb = true;
  float deviationX = 0;  // blur, drop shadow
  float deviationY = 0;
  int32_t dx = 0;  // offset, drop shadow
  int32_t dy = 0;
  std::array<uint8_t, 4> color = {0, 0, 0, 255};  // flood, drop shadow: straight sRGB + opacity
  BlendMode blendMode = BlendMode::Normal;
  CompositeOperator compositeOperator = CompositeOperator::Over;
  std::array<float, 4> k = {0, 0, 0, 0};
  MatrixValues matrix = {};
  std::array<TransferFunction, 4> transfer;
  int32_t radiusX = 0;  // morphology, whole pixels
  int32_t radiusY = 0;
  bool dilate = false;
  Lighting lighting;  // its colour as straight sRGB
  ::ConvolveMatrix convolve;
  float scaleX = 0;  // displacement map, pixels
  float scaleY = 0;
  int xChannel = 3;
  int yChannel = 3;
  ::Turbulence turbulence;
  FilterImage image;  // image: the picture already placed in the region, sRGB
};

// Runs the chain on `source` (premultiplied sRGB, the region's size) and
// leaves the last result, in sRGB, in `output`. False when the budget ran
// out before a primitive, or the named results would hold more than a
// gigabyte; nothing more runs then.
bool RunFilter(const FilterImage& source, const std::vector<FilterPrimitive>& primitives,
               FilterBudget& budget, FilterImage& output);
