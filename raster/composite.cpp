// Both forms of compositing onto white; see composite.h for the formula.
//
// The SSE2 step rewrites each channel as v = 65025 - A * (255 - C), which
// fits an unsigned 16-bit lane, and divides by 255 exactly as
// ((v + 1) * 257) >> 16 (true for every v up to 65025; the tests compare both
// forms over every alpha and colour value). Red and blue sit in the even
// 16-bit lanes of each pixel, green and alpha in the odd ones, so no
// unpacking to words is needed. Four pixels become 12 bytes, written as two
// 8-byte stores at offsets 0 and 6; the second one spills 2 bytes that the
// next step overwrites. The vector loop therefore stops while at least one
// pixel of the row is left, and the scalar form finishes the row: the
// padding is never touched.
#include "raster/composite.h"

#if !defined(__SSE2__)
#error "compositing needs SSE2 (x86-64, or i686 built with -msse2)"
#endif
#include <emmintrin.h>

namespace {

inline uint8_t OverWhite(uint32_t colour, uint32_t alpha, uint32_t whiteShare) {
  return static_cast<uint8_t>(DivideBy255(alpha * colour + whiteShare));
}

void CompositeRowScalar(const uint8_t* rgba, int32_t width, uint8_t* bgr) {
  for (int32_t x = 0; x < width; ++x, rgba += 4, bgr += 3) {
    const uint32_t alpha = rgba[3];
    const uint32_t whiteShare = 255 * (255 - alpha);
    bgr[0] = OverWhite(rgba[2], alpha, whiteShare);
    bgr[1] = OverWhite(rgba[1], alpha, whiteShare);
    bgr[2] = OverWhite(rgba[0], alpha, whiteShare);
  }
}

// Four RGBA pixels -> four 32-bit lanes B, G, R and a fourth byte to drop.
inline __m128i CompositeFour(__m128i pixels) {
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i numeratorPlusOne = _mm_set1_epi16(static_cast<short>(65026));
  const __m128i by257 = _mm_set1_epi16(257);

  __m128i alpha = _mm_srli_epi32(pixels, 24);
  alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
  const __m128i inverse = _mm_xor_si128(pixels, _mm_set1_epi32(-1));
  // ((v + 1) * 257) >> 16 is v / 255 truncated for every v up to 65025.
  const __m128i redBlue = _mm_mulhi_epu16(
      _mm_sub_epi16(numeratorPlusOne, _mm_mullo_epi16(_mm_and_si128(inverse, lowBytes), alpha)),
      by257);
  const __m128i greenAlpha = _mm_mulhi_epu16(
      _mm_sub_epi16(numeratorPlusOne, _mm_mullo_epi16(_mm_srli_epi16(inverse, 8), alpha)), by257);
  const __m128i blueRed = _mm_or_si128(_mm_srli_epi32(redBlue, 16), _mm_slli_epi32(redBlue, 16));
  return _mm_or_si128(blueRed, _mm_slli_epi16(greenAlpha, 8));
}

// Four lanes B, G, R, x -> bytes 0..5 and 8..13 holding two packed pixels each.
inline __m128i PackPairs(__m128i lanes) {
  const __m128i first = _mm_and_si128(lanes, _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF));
  const __m128i second =
      _mm_and_si128(_mm_srli_epi64(lanes, 8), _mm_set_epi32(0x0000FFFF, 0xFF000000, 0x0000FFFF,
                                                            static_cast<int>(0xFF000000)));
  return _mm_or_si128(first, second);
}

void CompositeRow(const uint8_t* rgba, int32_t width, uint8_t* bgr) {
  int32_t x = 0;
  for (; x + 4 < width; x += 4, rgba += 16, bgr += 12) {
    const __m128i packed =
        PackPairs(CompositeFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bgr), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bgr + 6), _mm_unpackhi_epi64(packed, packed));
  }
  CompositeRowScalar(rgba, width - x, bgr);
}

}  // namespace

void CompositeOntoWhite(const uint8_t* rgba, size_t rgbaStride, int32_t width, int32_t height,
                        uint8_t* bgr, size_t bgrStride) {
  for (int32_t y = 0; y < height; ++y, rgba += rgbaStride, bgr += bgrStride) {
    CompositeRow(rgba, width, bgr);
  }
}

void CompositeOntoWhiteScalar(const uint8_t* rgba, size_t rgbaStride, int32_t width,
                              int32_t height, uint8_t* bgr, size_t bgrStride) {
  for (int32_t y = 0; y < height; ++y, rgba += rgbaStride, bgr += bgrStride) {
    CompositeRowScalar(rgba, width, bgr);
  }
}
