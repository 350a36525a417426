// Compositing the library's straight RGBA pixels onto white, packed into the
// rows of a 24-bit top-down DIB (bytes B, G, R; rows padded to 4 bytes).
//
// Integer only: for source bytes R, G, B, A each channel becomes
// (A * C + 255 * (255 - A)) / 255, truncated. The padding bytes at the end of
// each destination row are never written.
//
// CompositeOntoWhiteScalar is the definition, one pixel at a time. The vector
// forms give exactly the same bytes for every input: SSE2, which both targets
// assume (the 32-bit one is built with -msse2), and SSSE3, chosen at run time
// where the processor has it.
#pragma once

#include <cstddef>
#include <cstdint>

// Exact truncated quotient value / 255 for every value in 0 ... 65025 (the
// largest numerator the compositing formula produces).
constexpr uint32_t DivideBy255(uint32_t value) { return (value + 1 + (value >> 8)) >> 8; }

// 3 * width rounded up to a multiple of 4.
constexpr size_t BgrRowStride(int32_t width) {
  return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
}

// What the drawing is composited onto. Grey levels only. square == 0:
// solid `light`. square > 0: a checkerboard of square x square pixels,
// counted from the raster's top-left pixel; the square at (0,0) is
// `light`, its neighbours `dark`.
struct Backdrop {
  uint8_t light;
  uint8_t dark;
  int32_t square;
};
constexpr Backdrop kWhiteBackdrop = {255, 255, 0};

// One exact pass from the library's premultiplied pixels (bytes B, G, R, A
// of its ARGB words) to padded BGR rows: for each pixel and channel,
// exactly (A * C + g * (255 - A)) / 255 truncated, where C is the straight
// value the library's own un-premultiply gives (P * 255 / A, truncated) and
// g the backdrop's grey at that pixel. Onto white this is byte-identical to
// un-premultiplying and CompositeOntoWhite.
void CompositePremultiplied(const uint8_t* premultiplied, size_t stride, int32_t width,
                            int32_t height, uint8_t* bgr, size_t bgrStride,
                            const Backdrop& backdrop);

// The fastest form this processor runs.
void CompositeOntoWhite(const uint8_t* rgba, size_t rgbaStride, int32_t width, int32_t height,
                        uint8_t* bgr, size_t bgrStride);

void CompositeOntoWhiteScalar(const uint8_t* rgba, size_t rgbaStride, int32_t width,
                              int32_t height, uint8_t* bgr, size_t bgrStride);

void CompositeOntoWhiteSse2(const uint8_t* rgba, size_t rgbaStride, int32_t width, int32_t height,
                            uint8_t* bgr, size_t bgrStride);

// Only where HasSsse3(); large images are written with streaming stores.
bool HasSsse3();
void CompositeOntoWhiteSsse3(const uint8_t* rgba, size_t rgbaStride, int32_t width,
                             int32_t height, uint8_t* bgr, size_t bgrStride);
