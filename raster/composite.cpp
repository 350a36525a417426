// The forms of compositing onto white; see composite.h for the formula.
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
#include <cpuid.h>
#include <emmintrin.h>
#include <tmmintrin.h>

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

// The SSSE3 step: byte shuffles take the channels apart and pack the result,
// so each group of four pixels needs about half the instructions. Sixteen
// pixels make three whole 16-byte stores; a row starts with single pixels
// until its output is 16-byte aligned, so that large images can bypass the
// cache with streaming stores (a copy the size of a big DIB only evicts what
// the cache holds, and a plain store first reads each line it fills).
#define DORPANE_SSSE3 __attribute__((target("ssse3")))

// Four RGBA pixels -> four composited RGBA pixels (the fourth byte to drop).
DORPANE_SSSE3 inline __m128i CompositeFourSsse3(__m128i pixels) {
  const __m128i alphaWords = _mm_set_epi8(-1, 15, -1, 15, -1, 11, -1, 11, -1, 7, -1, 7, -1, 3, -1, 3);
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i by257 = _mm_set1_epi16(257);
  const __m128i alpha = _mm_shuffle_epi8(pixels, alphaWords);
  // 255 * (255 - A) + 1, as 65026 - 255 * A.
  const __m128i whitePlusOne = _mm_add_epi16(_mm_mullo_epi16(alpha, _mm_set1_epi16(-255)),
                                             _mm_set1_epi16(static_cast<short>(65026)));
  // ((v + 1) * 257) >> 16 is v / 255 truncated for every v up to 65025.
  const __m128i redBlue = _mm_mulhi_epu16(
      _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(pixels, lowBytes), alpha), whitePlusOne), by257);
  const __m128i greenAlpha = _mm_mulhi_epu16(
      _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(pixels, 8), alpha), whitePlusOne), by257);
  return _mm_or_si128(redBlue, _mm_slli_epi16(greenAlpha, 8));
}

// Composited pixels 0..3 of sixteen -> output bytes 0..11, pixels 4..7 ->
// bytes 12..15 and 16..23, and so on, each pixel's R, G, B turned into
// B, G, R; each shuffle puts its bytes in place and zeroes the rest.
struct PackMasks {
  __m128i first, secondLow, secondHigh, thirdLow, thirdHigh, fourth;
};

DORPANE_SSSE3 PackMasks MakePackMasks() {
  constexpr int8_t z = -1;
  return {_mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, z, z, z, z),
          _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, z, 2, 1, 0, 6),
          _mm_setr_epi8(5, 4, 10, 9, 8, 14, 13, 12, z, z, z, z, z, z, z, z),
          _mm_setr_epi8(z, z, z, z, z, z, z, z, 2, 1, 0, 6, 5, 4, 10, 9),
          _mm_setr_epi8(8, 14, 13, 12, z, z, z, z, z, z, z, z, z, z, z, z),
          _mm_setr_epi8(z, z, z, z, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12)};
}

template <bool kStream>
DORPANE_SSSE3 inline void Store(uint8_t* bgr, __m128i bytes) {
  if (kStream) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(bgr), bytes);
  } else {
    _mm_store_si128(reinterpret_cast<__m128i*>(bgr), bytes);
  }
}

template <bool kStream>
DORPANE_SSSE3 void CompositeRowSsse3(const uint8_t* rgba, int32_t width, uint8_t* bgr,
                                     const PackMasks& masks) {
  // Pixels until the output is aligned: 3 * x + address is a multiple of 16.
  const int32_t head = static_cast<int32_t>(
      (16 - reinterpret_cast<uintptr_t>(bgr) % 16) * 11 % 16);  // 11 = 1/3 mod 16
  int32_t x = head < width ? head : width;
  CompositeRowScalar(rgba, x, bgr);
  rgba += 4 * x;
  bgr += 3 * x;
  for (; x + 16 <= width; x += 16, rgba += 64, bgr += 48) {
    const auto* in = reinterpret_cast<const __m128i*>(rgba);
    const __m128i a = CompositeFourSsse3(_mm_loadu_si128(in));
    const __m128i b = CompositeFourSsse3(_mm_loadu_si128(in + 1));
    const __m128i c = CompositeFourSsse3(_mm_loadu_si128(in + 2));
    const __m128i d = CompositeFourSsse3(_mm_loadu_si128(in + 3));
    Store<kStream>(bgr, _mm_or_si128(_mm_shuffle_epi8(a, masks.first),
                                     _mm_shuffle_epi8(b, masks.secondLow)));
    Store<kStream>(bgr + 16, _mm_or_si128(_mm_shuffle_epi8(b, masks.secondHigh),
                                          _mm_shuffle_epi8(c, masks.thirdLow)));
    Store<kStream>(bgr + 32, _mm_or_si128(_mm_shuffle_epi8(c, masks.thirdHigh),
                                          _mm_shuffle_epi8(d, masks.fourth)));
  }
  CompositeRowScalar(rgba, width - x, bgr);
}

// Beyond this many output bytes the DIB cannot stay in the cache anyway.
constexpr size_t kStreamFromBytes = size_t(8) << 20;

}  // namespace

void CompositeOntoWhiteSse2(const uint8_t* rgba, size_t rgbaStride, int32_t width, int32_t height,
                            uint8_t* bgr, size_t bgrStride) {
  for (int32_t y = 0; y < height; ++y, rgba += rgbaStride, bgr += bgrStride) {
    CompositeRow(rgba, width, bgr);
  }
}

bool HasSsse3() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}

DORPANE_SSSE3 void CompositeOntoWhiteSsse3(const uint8_t* rgba, size_t rgbaStride, int32_t width,
                                           int32_t height, uint8_t* bgr, size_t bgrStride) {
  const PackMasks masks = MakePackMasks();
  if (bgrStride * static_cast<size_t>(height) < kStreamFromBytes) {
    for (int32_t y = 0; y < height; ++y, rgba += rgbaStride, bgr += bgrStride) {
      CompositeRowSsse3<false>(rgba, width, bgr, masks);
    }
    return;
  }
  for (int32_t y = 0; y < height; ++y, rgba += rgbaStride, bgr += bgrStride) {
    CompositeRowSsse3<true>(rgba, width, bgr, masks);
  }
  _mm_sfence();  // streamed bytes are in memory before anyone reads the DIB
}

void CompositeOntoWhite(const uint8_t* rgba, size_t rgbaStride, int32_t width, int32_t height,
                        uint8_t* bgr, size_t bgrStride) {
  static const bool ssse3 = HasSsse3();
  if (ssse3) {
    CompositeOntoWhiteSsse3(rgba, rgbaStride, width, height, bgr, bgrStride);
  } else {
    CompositeOntoWhiteSse2(rgba, rgbaStride, width, height, bgr, bgrStride);
  }
}

void CompositeOntoWhiteScalar(const uint8_t* rgba, size_t rgbaStride, int32_t width,
                              int32_t height, uint8_t* bgr, size_t bgrStride) {
  for (int32_t y = 0; y < height; ++y, rgba += rgbaStride, bgr += bgrStride) {
    CompositeRowScalar(rgba, width, bgr);
  }
}

namespace {

uint8_t BackdropGrey(const Backdrop& backdrop, int32_t x, int32_t y) {
  if (backdrop.square <= 0) return backdrop.light;
  return ((x / backdrop.square + y / backdrop.square) % 2 == 0) ? backdrop.light : backdrop.dark;
}

}  // namespace

void CompositePremultiplied(const uint8_t* premultiplied, size_t stride, int32_t width,
                            int32_t height, uint8_t* bgr, size_t bgrStride,
                            const Backdrop& backdrop) {
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* source = premultiplied + stride * static_cast<size_t>(y);
    uint8_t* target = bgr + bgrStride * static_cast<size_t>(y);
    for (int32_t x = 0; x < width; ++x, source += 4, target += 3) {
      const uint32_t alpha = source[3];
      const uint32_t share = BackdropGrey(backdrop, x, y) * (255 - alpha);
      for (int32_t channel = 0; channel < 3; ++channel) {
        // The library's un-premultiply: 0 where A is 0, P * 255 / A below
        // 255, stored in a byte.
        const uint32_t value = source[channel];
        const uint32_t straight =
            alpha == 0 ? 0 : alpha == 255 ? value : static_cast<uint8_t>(value * 255 / alpha);
        target[channel] = static_cast<uint8_t>(DivideBy255(alpha * straight + share));
      }
    }
  }
}
