// Primitives that change colours pixel by pixel: feColorMatrix and
// feComponentTransfer, and the change of colour space between sRGB and
// linearRGB that color-interpolation-filters asks for. All work on the
// straight colour of premultiplied pixels and premultiply the result.
#pragma once

#include <array>
#include <vector>

#include "raster/filters/filter_image.h"

// 5 x 4 matrix, row by row: R' = m[0] R + m[1] G + m[2] B + m[3] A + m[4]
// (colours in [0, 1]), then G', B', A'.
using MatrixValues = std::array<float, 20>;

MatrixValues SaturateMatrix(float amount);
MatrixValues HueRotateMatrix(float degrees);
MatrixValues LuminanceToAlphaMatrix();

enum class TransferType { Identity, Table, Discrete, Linear, Gamma };

struct TransferFunction {
  TransferType type = TransferType::Identity;
  std::vector<float> table;
  float slope = 1, intercept = 0, amplitude = 1, exponent = 1, offset = 0;
};

bool ApplyColorMatrix(FilterImage& image, const MatrixValues& matrix, FilterBudget& budget);

// functions: R, G, B, A.
bool ApplyComponentTransfer(FilterImage& image, const std::array<TransferFunction, 4>& functions,
                            FilterBudget& budget);

// In place, by the 8-bit tables of the sRGB transfer curve.
void ConvertToLinearRgb(FilterImage& image);
void ConvertToSrgb(FilterImage& image);

// One straight sRGB byte in linearRGB.
uint8_t SrgbToLinear(uint8_t value);
