// The forms of the one pass from premultiplied pixels to BGR rows; see
// composite.h for the formula.
//
// Rows are handed to a form in stretches of at most kStretch pixels together
// with the backdrop's grey for each pixel, so nothing is allocated and a
// stretch's output starts on the same 16-byte phase as its row's.
//
// The vector step un-premultiplies without dividing: for A in 1 ... 255 and
// c in 0 ... 255, c * 255 / A == (c * M) >> 16 with M = ceil(255 * 65536 / A),
// because the error c * (M - 255 * 65536 / A) / 65536 stays below 1 / A
// (c * A < 65536). M has 24 bits, so the product is taken in 16-bit lanes as
// c * (M >> 16) + ((c * (M & 0xFFFF)) >> 16). Blue and red sit in the two
// 16-bit halves of each pixel's 32-bit lane, green and alpha in the other
// pair, so two channels share each multiply. The division by 255 is
// ((v + 1) * 257) >> 16, exact for every v up to 65025. Blocks whose pixels
// are all opaque or transparent (most of a drawing) skip the arithmetic.
#include "raster/composite.h"

#include <algorithm>

#if !defined(__SSE2__)
#error "compositing needs SSE2 (x86-64, or i686 built with -msse2)"
#endif
#include <cpuid.h>
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>

namespace {

constexpr int32_t kStretch = 256;

// A stretch of count pixels, greys[i] holding the grey g of pixel i as
// g | g << 16.
using StretchFunction = void (*)(const uint8_t* pixels, int32_t count, const uint32_t* greys,
                                 uint8_t* bgr);

constexpr uint32_t GreyPair(uint8_t grey) { return grey * 0x00010001u; }

// The checkerboard's greys for count pixels, the first of them offset pixels
// into its square: the first period of two squares, then copies of what is
// filled, which is a whole number of periods.
void FillCheckerGreys(const Backdrop& backdrop, bool dark, int32_t offset, int32_t count,
                      uint32_t* greys) {
  const int32_t square = backdrop.square;
  const int32_t period = count < 2 * square ? count : 2 * square;
  int32_t run = square - offset;
  for (int32_t i = 0; i < period; i += run, run = square, dark = !dark) {
    std::fill(greys + i, greys + std::min(period, i + run),
              GreyPair(dark ? backdrop.dark : backdrop.light));
  }
  for (int32_t filled = period; filled < count; filled *= 2) {
    std::copy(greys, greys + std::min(filled, count - filled), greys + filled);
  }
}

// A checkerboard stretch's greys are filled only when they differ from the
// last stretch's (they repeat along a row and over the rows of a square).
void CompositeRows(const uint8_t* premultiplied, size_t stride, int32_t width, int32_t height,
                   uint8_t* bgr, size_t bgrStride, const Backdrop& backdrop,
                   StretchFunction stretch) {
  uint32_t greys[kStretch];
  std::fill(greys, greys + kStretch, GreyPair(backdrop.light));
  const int32_t square = backdrop.square;
  struct {
    bool dark;
    int32_t offset, count;
  } filled = {false, -1, 0};
  for (int32_t y = 0; y < height; ++y, premultiplied += stride, bgr += bgrStride) {
    for (int32_t x = 0; x < width; x += kStretch) {
      const int32_t count = width - x < kStretch ? width - x : kStretch;
      if (square > 0) {
        const bool dark = ((x / square) & 1) != ((y / square) & 1);
        const int32_t offset = x % square;
        if (dark != filled.dark || offset != filled.offset || count != filled.count) {
          FillCheckerGreys(backdrop, dark, offset, count, greys);
          filled = {dark, offset, count};
        }
      }
      stretch(premultiplied + 4 * static_cast<size_t>(x), count, greys,
              bgr + 3 * static_cast<size_t>(x));
    }
  }
}

// The library's un-premultiply: the quotient is stored into a byte.
inline uint32_t Straight(uint32_t premultiplied, uint32_t alpha) {
  return alpha == 0 ? 0 : (premultiplied * 255 / alpha) & 0xFF;
}

inline uint8_t Over(uint32_t premultiplied, uint32_t alpha, uint32_t grey) {
  return static_cast<uint8_t>(
      TruncatedDivideBy255(alpha * Straight(premultiplied, alpha) + grey * (255 - alpha)));
}

void StretchScalar(const uint8_t* pixels, int32_t count, const uint32_t* greys, uint8_t* bgr) {
  for (int32_t i = 0; i < count; ++i, pixels += 4, bgr += 3) {
    const uint32_t alpha = pixels[3];
    const uint32_t grey = greys[i] & 0xFF;
    bgr[0] = Over(pixels[0], alpha, grey);
    bgr[1] = Over(pixels[1], alpha, grey);
    bgr[2] = Over(pixels[2], alpha, grey);
  }
}

struct Reciprocals {
  uint32_t ofAlpha[256];
};

constexpr Reciprocals MakeReciprocals() {
  Reciprocals reciprocals{};
  for (uint32_t alpha = 1; alpha < 256; ++alpha) {
    reciprocals.ofAlpha[alpha] = (255u * 65536u + alpha - 1) / alpha;
  }
  return reciprocals;
}

constexpr Reciprocals kReciprocals = MakeReciprocals();

// Two channels in the 16-bit halves of each lane, with the pixel's alpha, the
// reciprocal's halves and g * (255 - A) + 1 likewise in both halves.
inline __m128i OverPair(__m128i premultiplied, __m128i alpha, __m128i reciprocalLow,
                        __m128i reciprocalHigh, __m128i greyWeightPlusOne) {
  const __m128i quotient = _mm_add_epi16(_mm_mullo_epi16(premultiplied, reciprocalHigh),
                                         _mm_mulhi_epu16(premultiplied, reciprocalLow));
  const __m128i straight = _mm_and_si128(quotient, _mm_set1_epi16(0xFF));
  return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(straight, alpha), greyWeightPlusOne),
                         _mm_set1_epi16(257));
}

inline __m128i BothHalves(__m128i lowHalves) {
  return _mm_or_si128(lowHalves, _mm_slli_epi32(lowHalves, 16));
}

// Four pixels -> four 32-bit lanes B, G, R and a fourth byte to drop.
inline __m128i CompositeFour(const uint8_t* pixels, const uint32_t* greys) {
  const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  const __m128i grey = _mm_loadu_si128(reinterpret_cast<const __m128i*>(greys));
  const __m128i alphaBits = _mm_and_si128(source, _mm_set1_epi32(static_cast<int>(0xFF000000)));
  const __m128i opaque = _mm_cmpeq_epi32(alphaBits, _mm_set1_epi32(static_cast<int>(0xFF000000)));
  const __m128i clear = _mm_cmpeq_epi32(alphaBits, _mm_setzero_si128());
  if (_mm_movemask_epi8(_mm_or_si128(opaque, clear)) == 0xFFFF) {
    return _mm_or_si128(_mm_and_si128(opaque, source),
                        _mm_andnot_si128(opaque, _mm_or_si128(grey, _mm_slli_epi32(grey, 8))));
  }
  const __m128i alpha = BothHalves(_mm_srli_epi32(source, 24));
  const __m128i reciprocal = _mm_setr_epi32(static_cast<int>(kReciprocals.ofAlpha[pixels[3]]),
                                            static_cast<int>(kReciprocals.ofAlpha[pixels[7]]),
                                            static_cast<int>(kReciprocals.ofAlpha[pixels[11]]),
                                            static_cast<int>(kReciprocals.ofAlpha[pixels[15]]));
  const __m128i low = BothHalves(_mm_and_si128(reciprocal, _mm_set1_epi32(0xFFFF)));
  const __m128i high = BothHalves(_mm_srli_epi32(reciprocal, 16));
  const __m128i weight = _mm_add_epi16(
      _mm_mullo_epi16(grey, _mm_sub_epi16(_mm_set1_epi16(255), alpha)), _mm_set1_epi16(1));
  const __m128i pairMask = _mm_set1_epi32(0x00FF00FF);
  const __m128i blueRed = OverPair(_mm_and_si128(source, pairMask), alpha, low, high, weight);
  const __m128i greenAlpha =
      OverPair(_mm_and_si128(_mm_srli_epi32(source, 8), pairMask), alpha, low, high, weight);
  return _mm_or_si128(blueRed, _mm_slli_epi16(greenAlpha, 8));
}

// Four lanes B, G, R, x -> bytes 0..5 and 8..13 holding two packed pixels each.
inline __m128i PackPairs(__m128i lanes) {
  const __m128i first = _mm_and_si128(lanes, _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF));
  const __m128i second = _mm_and_si128(
      _mm_srli_epi64(lanes, 8), _mm_set_epi32(0x0000FFFF, static_cast<int>(0xFF000000), 0x0000FFFF,
                                              static_cast<int>(0xFF000000)));
  return _mm_or_si128(first, second);
}

// Four pixels become 12 bytes, written as two 8-byte stores at offsets 0 and
// 6; the second spills 2 bytes that the next step overwrites, so the loop
// stops while a pixel is left and the scalar form finishes the stretch.
void StretchSse2(const uint8_t* pixels, int32_t count, const uint32_t* greys, uint8_t* bgr) {
  int32_t x = 0;
  for (; x + 4 < count; x += 4, pixels += 16, bgr += 12) {
    const __m128i packed = PackPairs(CompositeFour(pixels, greys + x));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bgr), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bgr + 6), _mm_unpackhi_epi64(packed, packed));
  }
  StretchScalar(pixels, count - x, greys + x, bgr);
}

// SSSE3 and AVX2: byte shuffles pack sixteen pixels into three whole 16-byte
// stores; a stretch starts with single pixels until its output is 16-byte
// aligned, so that large images can bypass the cache with streaming stores
// (a copy the size of a big DIB only evicts what the cache holds, and a plain
// store first reads each line it fills).
#define DORPANE_SSSE3 __attribute__((target("ssse3")))
#define DORPANE_AVX2 __attribute__((target("avx2")))

// Lanes of pixels 0..3 of sixteen -> output bytes 0..11, pixels 4..7 ->
// bytes 12..15 and 16..23, and so on; each shuffle puts its bytes in place
// and zeroes the rest.
struct PackMasks {
  __m128i first, secondLow, secondHigh, thirdLow, thirdHigh, fourth;
};

DORPANE_SSSE3 inline PackMasks MakePackMasks() {
  constexpr int8_t z = -1;
  return {_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z),
          _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, z, 0, 1, 2, 4),
          _mm_setr_epi8(5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z, z, z, z, z),
          _mm_setr_epi8(z, z, z, z, z, z, z, z, 0, 1, 2, 4, 5, 6, 8, 9),
          _mm_setr_epi8(10, 12, 13, 14, z, z, z, z, z, z, z, z, z, z, z, z),
          _mm_setr_epi8(z, z, z, z, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14)};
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
DORPANE_SSSE3 inline void StoreSixteen(uint8_t* bgr, __m128i a, __m128i b, __m128i c, __m128i d) {
  const PackMasks masks = MakePackMasks();
  Store<kStream>(
      bgr, _mm_or_si128(_mm_shuffle_epi8(a, masks.first), _mm_shuffle_epi8(b, masks.secondLow)));
  Store<kStream>(bgr + 16, _mm_or_si128(_mm_shuffle_epi8(b, masks.secondHigh),
                                        _mm_shuffle_epi8(c, masks.thirdLow)));
  Store<kStream>(bgr + 32, _mm_or_si128(_mm_shuffle_epi8(c, masks.thirdHigh),
                                        _mm_shuffle_epi8(d, masks.fourth)));
}

// Pixels until the output is aligned: 3 * head + address is a multiple of 16.
inline int32_t AlignedHead(const uint8_t* bgr, int32_t count) {
  const auto head = static_cast<int32_t>((16 - reinterpret_cast<uintptr_t>(bgr) % 16) * 11 %
                                         16);  // 11 = 1/3 mod 16
  return head < count ? head : count;
}

template <bool kStream>
DORPANE_SSSE3 void StretchSsse3(const uint8_t* pixels, int32_t count, const uint32_t* greys,
                                uint8_t* bgr) {
  int32_t x = AlignedHead(bgr, count);
  StretchScalar(pixels, x, greys, bgr);
  for (pixels += 4 * x, bgr += 3 * x; x + 16 <= count; x += 16, pixels += 64, bgr += 48) {
    StoreSixteen<kStream>(
        bgr, CompositeFour(pixels, greys + x), CompositeFour(pixels + 16, greys + x + 4),
        CompositeFour(pixels + 32, greys + x + 8), CompositeFour(pixels + 48, greys + x + 12));
  }
  StretchScalar(pixels, count - x, greys + x, bgr);
}

DORPANE_AVX2 inline __m256i OverPairAvx2(__m256i premultiplied, __m256i alpha,
                                         __m256i reciprocalLow, __m256i reciprocalHigh,
                                         __m256i greyWeightPlusOne) {
  const __m256i quotient = _mm256_add_epi16(_mm256_mullo_epi16(premultiplied, reciprocalHigh),
                                            _mm256_mulhi_epu16(premultiplied, reciprocalLow));
  const __m256i straight = _mm256_and_si256(quotient, _mm256_set1_epi16(0xFF));
  return _mm256_mulhi_epu16(
      _mm256_add_epi16(_mm256_mullo_epi16(straight, alpha), greyWeightPlusOne),
      _mm256_set1_epi16(257));
}

// CompositeFour on eight pixels at once; the reciprocals are gathered.
DORPANE_AVX2 inline __m256i CompositeEight(const uint8_t* pixels, const uint32_t* greys) {
  const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
  const __m256i grey = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(greys));
  const __m256i alphaBits =
      _mm256_and_si256(source, _mm256_set1_epi32(static_cast<int>(0xFF000000)));
  const __m256i opaque =
      _mm256_cmpeq_epi32(alphaBits, _mm256_set1_epi32(static_cast<int>(0xFF000000)));
  const __m256i clear = _mm256_cmpeq_epi32(alphaBits, _mm256_setzero_si256());
  if (_mm256_movemask_epi8(_mm256_or_si256(opaque, clear)) == -1) {
    return _mm256_blendv_epi8(_mm256_or_si256(grey, _mm256_slli_epi32(grey, 8)), source, opaque);
  }
  const __m256i alphaLow = _mm256_srli_epi32(source, 24);
  const __m256i alpha = _mm256_or_si256(alphaLow, _mm256_slli_epi32(alphaLow, 16));
  const uint32_t* table = kReciprocals.ofAlpha;
  const __m256i reciprocal =
      _mm256_setr_epi32(static_cast<int>(table[pixels[3]]), static_cast<int>(table[pixels[7]]),
                        static_cast<int>(table[pixels[11]]), static_cast<int>(table[pixels[15]]),
                        static_cast<int>(table[pixels[19]]), static_cast<int>(table[pixels[23]]),
                        static_cast<int>(table[pixels[27]]), static_cast<int>(table[pixels[31]]));
  const __m256i lowBytes = _mm256_and_si256(reciprocal, _mm256_set1_epi32(0xFFFF));
  const __m256i low = _mm256_or_si256(lowBytes, _mm256_slli_epi32(lowBytes, 16));
  const __m256i highBytes = _mm256_srli_epi32(reciprocal, 16);
  const __m256i high = _mm256_or_si256(highBytes, _mm256_slli_epi32(highBytes, 16));
  const __m256i weight =
      _mm256_add_epi16(_mm256_mullo_epi16(grey, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha)),
                       _mm256_set1_epi16(1));
  const __m256i pairMask = _mm256_set1_epi32(0x00FF00FF);
  const __m256i blueRed =
      OverPairAvx2(_mm256_and_si256(source, pairMask), alpha, low, high, weight);
  const __m256i greenAlpha = OverPairAvx2(_mm256_and_si256(_mm256_srli_epi32(source, 8), pairMask),
                                          alpha, low, high, weight);
  return _mm256_or_si256(blueRed, _mm256_slli_epi16(greenAlpha, 8));
}

template <bool kStream>
DORPANE_AVX2 void StretchAvx2(const uint8_t* pixels, int32_t count, const uint32_t* greys,
                              uint8_t* bgr) {
  int32_t x = AlignedHead(bgr, count);
  StretchScalar(pixels, x, greys, bgr);
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000));
  for (pixels += 4 * x, bgr += 3 * x; x + 16 <= count; x += 16, pixels += 64, bgr += 48) {
    // Sixteen opaque pixels, the commonest block of a drawing, are only packed.
    __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
    __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 32));
    if (!_mm256_testc_si256(_mm256_and_si256(first, second), alphaBits)) {
      first = CompositeEight(pixels, greys + x);
      second = CompositeEight(pixels + 32, greys + x + 8);
    }
    StoreSixteen<kStream>(bgr, _mm256_castsi256_si128(first), _mm256_extracti128_si256(first, 1),
                          _mm256_castsi256_si128(second), _mm256_extracti128_si256(second, 1));
  }
  StretchScalar(pixels, count - x, greys + x, bgr);
}

// Beyond this many output bytes the DIB cannot stay in the cache anyway.
constexpr size_t kStreamFromBytes = size_t(8) << 20;

void CompositeAligned(const uint8_t* premultiplied, size_t stride, int32_t width, int32_t height,
                      uint8_t* bgr, size_t bgrStride, const Backdrop& backdrop,
                      StretchFunction cached, StretchFunction streamed) {
  if (bgrStride * static_cast<size_t>(height) < kStreamFromBytes) {
    CompositeRows(premultiplied, stride, width, height, bgr, bgrStride, backdrop, cached);
    return;
  }
  CompositeRows(premultiplied, stride, width, height, bgr, bgrStride, backdrop, streamed);
  _mm_sfence();  // streamed bytes are in memory before anyone reads the DIB
}

}  // namespace

void CompositePremultipliedScalar(const uint8_t* premultiplied, size_t stride, int32_t width,
                                  int32_t height, uint8_t* bgr, size_t bgrStride,
                                  const Backdrop& backdrop) {
  CompositeRows(premultiplied, stride, width, height, bgr, bgrStride, backdrop, StretchScalar);
}

void CompositePremultipliedSse2(const uint8_t* premultiplied, size_t stride, int32_t width,
                                int32_t height, uint8_t* bgr, size_t bgrStride,
                                const Backdrop& backdrop) {
  CompositeRows(premultiplied, stride, width, height, bgr, bgrStride, backdrop, StretchSse2);
}

bool HasSsse3() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}

void CompositePremultipliedSsse3(const uint8_t* premultiplied, size_t stride, int32_t width,
                                 int32_t height, uint8_t* bgr, size_t bgrStride,
                                 const Backdrop& backdrop) {
  CompositeAligned(premultiplied, stride, width, height, bgr, bgrStride, backdrop,
                   StretchSsse3<false>, StretchSsse3<true>);
}

// AVX2 needs the processor's instructions and the system saving the 256-bit
// registers (XCR0 bits 1 and 2, read with xgetbv once cpuid reports OSXSAVE).
bool HasAvx2() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return false;
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 6) != 6) return false;
  return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_AVX2) != 0;
}

void CompositePremultipliedAvx2(const uint8_t* premultiplied, size_t stride, int32_t width,
                                int32_t height, uint8_t* bgr, size_t bgrStride,
                                const Backdrop& backdrop) {
  CompositeAligned(premultiplied, stride, width, height, bgr, bgrStride, backdrop,
                   StretchAvx2<false>, StretchAvx2<true>);
}

void CompositePremultiplied(const uint8_t* premultiplied, size_t stride, int32_t width,
                            int32_t height, uint8_t* bgr, size_t bgrStride,
                            const Backdrop& backdrop) {
  using Form =
      void (*)(const uint8_t*, size_t, int32_t, int32_t, uint8_t*, size_t, const Backdrop&);
  static const Form fastest = HasAvx2()    ? CompositePremultipliedAvx2
                              : HasSsse3() ? CompositePremultipliedSsse3
                                           : CompositePremultipliedSse2;
  fastest(premultiplied, stride, width, height, bgr, bgrStride, backdrop);
}
