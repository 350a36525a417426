// The filter engine's picture: premultiplied RGBA, 4 bytes a pixel (R, G, B,
// A), rows packed, covering the filter region in device pixels; pixel (0,0)
// is the region's top-left. Every primitive reads and writes whole images of
// the region's size and charges the work it is about to do to a budget
// first, so a chain built to cost too much stops before it runs.
#pragma once

#include <cstdint>
#include <vector>

struct FilterImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
};

// A rectangle of pixels, in the image's coordinates; right and bottom
// exclusive.
struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Work a filter may still do, in pixel operations, and the document's cancel
// flag (may be null). A primitive whose cost exceeds what remains, or that
// starts once the flag is set, fails and leaves the budget as it was: the
// document is charged only when the whole filter ends, so without the flag
// a long chain would not stop for a cancel (a renderer that does not stop
// within half a second of one is ended).
struct FilterBudget {
  uint64_t remaining;
  const volatile int32_t* cancel = nullptr;
};

// True (and the cost taken) when it fits in what remains and no cancel is set.
bool ChargeBudget(FilterBudget& budget, uint64_t cost);

// A transparent image of the given size.
FilterImage BlankImage(int32_t width, int32_t height);

// A value in [0, 1] as a byte, rounded; below 0 (or not a number) is 0,
// above 1 is 255.
uint8_t UnitToByte(float value);

// A channel (0 R, 1 G, 2 B, 3 A) of a premultiplied pixel as its straight
// value in [0, 1]; colour channels of a transparent pixel are 0.
float StraightChannel(const uint8_t* pixel, int channel);

// Makes every pixel outside area transparent.
void ClearOutside(FilterImage& image, const PixelRect& area);
