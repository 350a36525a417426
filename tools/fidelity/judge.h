// The two judges of the fidelity report, over pictures composited onto
// white (what a viewer shows):
// - WithinShare: the share of pixels on which no channel differs by more
//   than 10. Strict; it mostly measures anti-aliasing, which is right for the
//   resvg suite, drawn by one renderer at one size with one set of fonts.
// - NearShare: the share of pixels that are not "bad" for a tolerant judge
//   meant for real files held against a browser, where edges may fall a
//   pixel apart and anti-aliasing differs. A pixel is bad when either picture
//   has a colour there that the other has nowhere within 1 px (no channel
//   within 24 levels), and the two 3 x 3 means around it also differ by more
//   than 12 in some channel. The neighbourhood is clipped at the picture's
//   edges.
// Pictures of different sizes share nothing (0). A file passes either judge
// at a share of at least 0.99 (for "near": at most 1 % of pixels bad).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fidelity/png_read.h"

// Opaque RGB, rows packed.
struct RgbImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
};

constexpr double kPassingShare = 0.99;

RgbImage OnWhite(const RgbaImage& image);
// The top-left width x height of image (a screenshot of a window larger than
// the picture); the image as it is when it is not larger.
RgbImage TopLeft(const RgbImage& image, int32_t width, int32_t height);

double WithinShare(const RgbImage& reference, const RgbImage& render);
double NearShare(const RgbImage& a, const RgbImage& b);
