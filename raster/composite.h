// From the library's premultiplied pixels to the rows of a 24-bit top-down
// DIB (bytes B, G, R; rows padded to 4 bytes), composited onto a grey
// backdrop, in one pass.
//
// Source pixels are the library's: 32-bit words 0xAARRGGBB, colour
// premultiplied by alpha (bytes B, G, R, A in memory). Integer only: for
// premultiplied c and alpha A, the straight value the library's own
// un-premultiply gives is C = (c * 255 / A) kept to its low byte (0 when
// A == 0), and each channel becomes (A * C + g * (255 - A)) / 255, truncated,
// g being the backdrop's grey at that pixel. Onto white this is exactly what
// un-premultiplying with the library and then compositing over white gives.
// The padding bytes at the end of each destination row are never written.
// The pass may run in place (bgr == premultiplied, with the source rows 4 *
// width bytes apart): every form reads a pixel before any output reaches it.
//
// CompositePremultipliedScalar is the definition. The vector forms give the
// same bytes for every input: SSE2, which both targets assume (the 32-bit one
// is built with -msse2), then SSSE3 and AVX2, chosen at run time where the
// processor (and, for AVX2, the system) supports them.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Exact truncated quotient value / 255 for every value in 0 ... 65025 (the
// largest numerator the compositing formula produces).
constexpr uint32_t TruncatedDivideBy255(uint32_t value) { return (value + 1 + (value >> 8)) >> 8; }

// 3 * width rounded up to a multiple of 4.
constexpr size_t BgrRowStride(int32_t width) {
  return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
}

// The fastest form this processor runs.
void CompositePremultiplied(const uint8_t* premultiplied, size_t stride, int32_t width,
                            int32_t height, uint8_t* bgr, size_t bgrStride,
                            const Backdrop& backdrop);

void CompositePremultipliedScalar(const uint8_t* premultiplied, size_t stride, int32_t width,
                                  int32_t height, uint8_t* bgr, size_t bgrStride,
                                  const Backdrop& backdrop);

void CompositePremultipliedSse2(const uint8_t* premultiplied, size_t stride, int32_t width,
                                int32_t height, uint8_t* bgr, size_t bgrStride,
                                const Backdrop& backdrop);

// Only where HasSsse3() (HasAvx2()); large images are written with streaming
// stores.
bool HasSsse3();
void CompositePremultipliedSsse3(const uint8_t* premultiplied, size_t stride, int32_t width,
                                 int32_t height, uint8_t* bgr, size_t bgrStride,
                                 const Backdrop& backdrop);
bool HasAvx2();
void CompositePremultipliedAvx2(const uint8_t* premultiplied, size_t stride, int32_t width,
                                int32_t height, uint8_t* bgr, size_t bgrStride,
                                const Backdrop& backdrop);
