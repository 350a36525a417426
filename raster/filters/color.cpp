// Colours are taken out of premultiplication, changed in straight form and
// premultiplied again with rounding. The matrix is evaluated in single
// precision (SSE on both targets); the transfer curves of the colour spaces
// are fixed tables, so they cannot differ between builds.
#include "raster/filters/color.h"

#include <algorithm>
#include <cmath>

namespace {

// round(255 * f(i / 255)) of the sRGB transfer curve and its inverse.
const uint8_t kSrgbToLinear[256] = {
    0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3,
    4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7,
    8, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 12, 12, 12, 13,
    13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 17, 18, 18, 19, 19, 20,
    20, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 27, 27, 28, 29, 29,
    30, 30, 31, 32, 32, 33, 34, 35, 35, 36, 37, 37, 38, 39, 40, 41,
    41, 42, 43, 44, 45, 45, 46, 47, 48, 49, 50, 51, 51, 52, 53, 54,
    55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70,
    71, 72, 73, 74, 76, 77, 78, 79, 80, 81, 82, 84, 85, 86, 87, 88,
    90, 91, 92, 93, 95, 96, 97, 99, 100, 101, 103, 104, 105, 107, 108, 109,
    111, 112, 114, 115, 116, 118, 119, 121, 122, 124, 125, 127, 128, 130, 131, 133,
    134, 136, 138, 139, 141, 142, 144, 146, 147, 149, 151, 152, 154, 156, 157, 159,
    161, 163, 164, 166, 168, 170, 171, 173, 175, 177, 179, 181, 183, 184, 186, 188,
    190, 192, 194, 196, 198, 200, 202, 204, 206, 208, 210, 212, 214, 216, 218, 220,
    222, 224, 226, 229, 231, 233, 235, 237, 239, 242, 244, 246, 248, 250, 253, 255,
};
// The dark end is coarse: linear 0 and 1 land 13 steps apart, so going to linear and back in bytes
// does not restore every dark value.
const uint8_t kLinearToSrgb[256] = {
    0, 13, 22, 28, 34, 38, 42, 46, 50, 53, 56, 59, 61, 64, 66, 69,
    71, 73, 75, 77, 79, 81, 83, 85, 86, 88, 90, 92, 93, 95, 96, 98,
    99, 101, 102, 104, 105, 106, 108, 109, 110, 112, 113, 114, 115, 117, 118, 119,
    120, 121, 122, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136,
    137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 148, 149, 150, 151,
    152, 153, 154, 155, 155, 156, 157, 158, 159, 159, 160, 161, 162, 163, 163, 164,
    165, 166, 167, 167, 168, 169, 170, 170, 171, 172, 173, 173, 174, 175, 175, 176,
    177, 178, 178, 179, 180, 180, 181, 182, 182, 183, 184, 185, 185, 186, 187, 187,
    188, 189, 189, 190, 190, 191, 192, 192, 193, 194, 194, 195, 196, 196, 197, 197,
    198, 199, 199, 200, 200, 201, 202, 202, 203, 203, 204, 205, 205, 206, 206, 207,
    208, 208, 209, 209, 210, 210, 211, 212, 212, 213, 213, 214, 214, 215, 215, 216,
    216, 217, 218, 218, 219, 219, 220, 220, 221, 221, 222, 222, 223, 223, 224, 224,
    225, 226, 226, 227, 227, 228, 228, 229, 229, 230, 230, 231, 231, 232, 232, 233,
    233, 234, 234, 235, 235, 236, 236, 237, 237, 238, 238, 238, 239, 239, 240, 240,
    241, 241, 242, 242, 243, 243, 244, 244, 245, 245, 246, 246, 246, 247, 247, 248,
    248, 249, 249, 250, 250, 251, 251, 251, 252, 252, 253, 253, 254, 254, 255, 255,
};

constexpr float kPi = 3.14159265358979f;

// Expects c in 0..1, which EachStraightPixel provides. The result may fall outside that range;
// colours are clamped there afterwards, not here.
float ApplyTransfer(const TransferFunction& f, float c) {
  const size_t n = f.table.size();
  switch (f.type) {
    case TransferType::Table: {
      if (n == 0) return c;
      if (n == 1) return f.table[0];
      // With three entries, c = 0.75 gives 1.5, so k = 1 and the result lies halfway between
      // entries 1 and 2. The cap at n - 2 keeps k + 1 inside the table: c = 1 gives k = 1 with a
      // fraction of 1, which is the last entry.
      const size_t k = std::min(size_t(c * float(n - 1)), n - 2);
      const float v = f.table[k];
      return v + (c * float(n - 1) - float(k)) * (f.table[k + 1] - v);
    }
    case TransferType::Discrete: {
      if (n == 0) return c;
      // With four entries, c = 0.6 picks entry 2; c = 1 would pick entry 4 and is capped to 3.
      return f.table[std::min(size_t(c * float(n)), n - 1)];
    }
    case TransferType::Linear: return f.slope * c + f.intercept;
    case TransferType::Gamma: return f.amplitude * std::pow(c, f.exponent) + f.offset;
    case TransferType::Identity: break;
  }
  return c;
}

// Hands each pixel to change as four straight floats in the order red, green, blue, alpha, to be
// modified in place, then stores the result premultiplied.
template <typename Change>
void EachStraightPixel(FilterImage& image, Change change) {
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    uint8_t* p = &image.pixels[i];
    float rgba[4] = {0, 0, 0, p[3] / 255.f};
    // A transparent pixel counts as black, which avoids dividing by zero. It is still passed to
    // change, because a constant term there can make it visible. The minimum covers a colour byte
    // greater than its alpha.
    for (int c = 0; c < 3; ++c) rgba[c] = p[3] == 0 ? 0 : std::min(1.f, float(p[c]) / float(p[3]));
    change(rgba);
    // Alpha is rounded to its byte first, so the colours are multiplied by the alpha that is
    // really stored and not by a slightly different one.
    const float alpha = UnitToByte(rgba[3]) / 255.f;
    for (int c = 0; c < 3; ++c) {
      // Written as a test for greater than zero so that a NaN, which fails every comparison,
      // becomes 0 like a negative value.
      p[c] = UnitToByte((rgba[c] > 0 ? std::min(rgba[c], 1.f) : 0.f) * alpha);
    }
    p[3] = UnitToByte(alpha);
  }
}

// Works in integers throughout and leaves alpha alone, since the curve applies to colour only.
void ConvertByTable(FilterImage& image, const uint8_t* table) {
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    uint8_t* p = &image.pixels[i];
    if (p[3] == 0) continue;
    for (int c = 0; c < 3; ++c) {
      // Worked for colour 64 at alpha 128 with kSrgbToLinear: (16320 + 64) / 128 = 128 straight,
      // the table gives 55, and (55 * 128 + 127) / 255 stores 28. The added halves round to
      // nearest.
      const uint32_t straight = std::min<uint32_t>(255, (p[c] * 255u + p[3] / 2) / p[3]);
      p[c] = uint8_t((table[straight] * uint32_t(p[3]) + 127) / 255);
    }
  }
}

}  // namespace

// Four rows of five, the fifth column being a constant. s = 1 gives the identity, and s = 0 makes
// the three colour rows equal, hence grey. Each colour row sums to 1 for any s, so greys keep
// their value.
MatrixValues SaturateMatrix(float s) {
  return {0.213f + 0.787f * s, 0.715f - 0.715f * s, 0.072f - 0.072f * s, 0, 0,
          0.213f - 0.213f * s, 0.715f + 0.285f * s, 0.072f - 0.072f * s, 0, 0,
          0.213f - 0.213f * s, 0.715f - 0.715f * s, 0.072f + 0.928f * s, 0, 0,
          0, 0, 0, 1, 0};
}

// At 0 degrees this is the identity. The cosine terms of each colour row cancel out, as do the
// sine terms, so the row sums to 1 and greys stay put at any angle.
MatrixValues HueRotateMatrix(float degrees) {
  const float c = std::cos(degrees * kPi / 180.f), s = std::sin(degrees * kPi / 180.f);
  return {0.213f + c * 0.787f - s * 0.213f, 0.715f - c * 0.715f - s * 0.715f,
          0.072f - c * 0.072f + s * 0.928f, 0, 0,
          0.213f - c * 0.213f + s * 0.143f, 0.715f + c * 0.285f + s * 0.140f,
          0.072f - c * 0.072f - s * 0.283f, 0, 0,
          0.213f - c * 0.213f - s * 0.787f, 0.715f - c * 0.715f + s * 0.715f,
          0.072f + c * 0.928f + s * 0.072f, 0, 0,
          0, 0, 0, 1, 0};
}

// Colour becomes black and alpha the weighted sum of the straight colours. The old alpha has
// weight 0, so opaque white gives 1 and a transparent pixel, read as black, gives 0.
MatrixValues LuminanceToAlphaMatrix() {
  return {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2125f, 0.7154f, 0.0721f, 0, 0};
}

// Pixel operations per pixel, measured against a covered pixel's fill: each
// pixel is un-premultiplied to floats, transformed and premultiplied back;
// the transfer functions may each call pow.
constexpr uint64_t kMatrixCost = 7;
constexpr uint64_t kTransferCost = 12;

// The whole cost is charged before the first pixel changes, so a refusal leaves the image as it
// was. 1000 x 1000 pixels cost 7 million.
bool ApplyColorMatrix(FilterImage& image, const MatrixValues& m, FilterBudget& budget) {
  if (!ChargeBudget(budget, uint64_t(image.width) * uint64_t(image.height) * kMatrixCost)) {
    return false;
  }
  EachStraightPixel(image, [&m](float* rgba) {
    // Every row reads all four original channels, so results are collected here; writing red back
    // at once would alter the input of the green row.
    float out[4];
    for (int row = 0; row < 4; ++row) {
      const float* r = &m[size_t(row) * 5];
      out[row] = r[0] * rgba[0] + r[1] * rgba[1] + r[2] * rgba[2] + r[3] * rgba[3] + r[4];
    }
    std::copy(out, out + 4, rgba);
  });
  return true;
}

// Functions are indexed red, green, blue, alpha. The charge does not depend on their types, so
// four identities cost as much as four gamma curves.
bool ApplyComponentTransfer(FilterImage& image, const std::array<TransferFunction, 4>& functions,
                            FilterBudget& budget) {
  if (!ChargeBudget(budget, uint64_t(image.width) * uint64_t(image.height) * kTransferCost)) {
    return false;
  }
  EachStraightPixel(image, [&functions](float* rgba) {
    for (int c = 0; c < 4; ++c) rgba[c] = ApplyTransfer(functions[size_t(c)], rgba[c]);
  });
  return true;
}

// Neither conversion charges a budget or can fail.
void ConvertToLinearRgb(FilterImage& image) { ConvertByTable(image, kSrgbToLinear); }

void ConvertToSrgb(FilterImage& image) { ConvertByTable(image, kLinearToSrgb); }

// Takes a straight value, not a premultiplied one: the curve is not linear, so alpha cannot be
// factored out of it.
uint8_t SrgbToLinear(uint8_t value) { return kSrgbToLinear[value]; }
