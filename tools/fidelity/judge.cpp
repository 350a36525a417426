/*
 * Scores how alike two opaque pictures are, as a share of pixels from 0 to 1. Callers first
 * flatten RGBA with OnWhite, may cut a larger picture with TopLeft, and then pass both to a judge.
 * WithinShare compares pixels at the same position; NearShare searches for each pixel's colour in
 * both directions and compares neighbourhood sums only where a search fails. Both judges check the
 * sizes first, because the helpers index both pictures with the same coordinates.
 */
#include "tools/fidelity/judge.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kWithin = 10;
constexpr int kNearColour = 24;
constexpr int kNearMean = 12;

const uint8_t* At(const RgbImage& image, int32_t x, int32_t y) {
  return &image.rgb[(size_t(y) * image.width + x) * 3];
}

int LargestChannelGap(const uint8_t* a, const uint8_t* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Whether some pixel of `other` within 1 px of (x, y) is within kNearColour
// of `colour`.
bool HasNearColour(const RgbImage& other, int32_t x, int32_t y, const uint8_t* colour) {
  for (int32_t v = std::max(0, y - 1); v <= std::min(other.height - 1, y + 1); ++v) {
    for (int32_t u = std::max(0, x - 1); u <= std::min(other.width - 1, x + 1); ++u) {
      if (LargestChannelGap(At(other, u, v), colour) <= kNearColour) return true;
    }
  }
  return false;
}

// The channel sums of the 3 x 3 neighbourhood of (x, y), and how many pixels
// it holds inside the picture.
struct Sums {
  int channel[3] = {0, 0, 0};
  int count = 0;
};

Sums NeighbourhoodSums(const RgbImage& image, int32_t x, int32_t y) {
  Sums sums;
  for (int32_t v = std::max(0, y - 1); v <= std::min(image.height - 1, y + 1); ++v) {
    for (int32_t u = std::max(0, x - 1); u <= std::min(image.width - 1, x + 1); ++u) {
      const uint8_t* pixel = At(image, u, v);
      for (int c = 0; c < 3; ++c) sums.channel[c] += pixel[c];
      ++sums.count;
    }
  }
  return sums;
}

// Needs pictures of equal size, so that both counts agree. Scaling the limit by the count avoids a
// rounding division: with 9 pixels a gap of 108 is still accepted and 109 differs; in a corner
// with 4 pixels the limit is 48.
bool MeansDiffer(const RgbImage& a, const RgbImage& b, int32_t x, int32_t y) {
  const Sums first = NeighbourhoodSums(a, x, y), second = NeighbourhoodSums(b, x, y);
  for (int c = 0; c < 3; ++c) {
    // Both neighbourhoods hold the same pixels: compare the sums, exactly.
    if (std::abs(first.channel[c] - second.channel[c]) > kNearMean * first.count) return true;
  }
  return false;
}

}  // namespace

RgbImage OnWhite(const RgbaImage& image) {
  RgbImage result{image.width, image.height, {}};
  const size_t pixels = size_t(image.width) * image.height;
  result.rgb.resize(pixels * 3);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* pixel = &image.rgba[i * 4];
    for (int c = 0; c < 3; ++c) {
      result.rgb[i * 3 + c] = uint8_t((pixel[3] * pixel[c] + 255 * (255 - pixel[3])) / 255);
    }
  }
  return result;
}

RgbImage TopLeft(const RgbImage& image, int32_t width, int32_t height) {
  // One side too large is enough to return the picture uncut; the judges then give 0 for the
  // unequal sizes.
  if (width > image.width || height > image.height) return image;
  RgbImage result{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (int32_t y = 0; y < height; ++y) {
    std::copy_n(At(image, 0, y), size_t(width) * 3, &result.rgb[size_t(y) * width * 3]);
  }
  return result;
}

double WithinShare(const RgbImage& reference, const RgbImage& render) {
  if (reference.width != render.width || reference.height != render.height) return 0;
  const size_t pixels = size_t(reference.width) * reference.height;
  size_t matching = 0;
  for (size_t i = 0; i < pixels; ++i) {
    matching += LargestChannelGap(&reference.rgb[i * 3], &render.rgb[i * 3]) <= kWithin;
  }
  return pixels == 0 ? 0 : double(matching) / double(pixels);
}

double NearShare(const RgbImage& a, const RgbImage& b) {
  if (a.width != b.width || a.height != b.height) return 0;
  const size_t pixels = size_t(a.width) * a.height;
  if (pixels == 0) return 0;
  size_t bad = 0;
  for (int32_t y = 0; y < a.height; ++y) {
    for (int32_t x = 0; x < a.width; ++x) {
      // Both directions are needed: where only a has a thin black line, b's white pixels still
      // find white beside it, and only a's black pixels find no match.
      const bool unmatched = !HasNearColour(b, x, y, At(a, x, y)) || !HasNearColour(a, x, y, At(b, x, y));
      bad += unmatched && MeansDiffer(a, b, x, y);
    }
  }
  return 1.0 - double(bad) / double(pixels);
}
