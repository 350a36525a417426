// Every form of the premultiplied -> BGR pass against the two-step
// definition: the library's own un-premultiply (plutovg's converter, as
// Bitmap::convertToRGBA calls it), then the compositing formula over a
// backdrop computed here independently.
#include "raster/composite.h"

#include <gtest/gtest.h>
#include <plutovg.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using CompositeFunction = void (*)(const uint8_t*, size_t, int32_t, int32_t, uint8_t*, size_t,
                                   const Backdrop&);

struct Implementation {
  const char* name;
  CompositeFunction composite;
};

// The scalar definition first, then every vector form this processor runs.
std::vector<Implementation> Implementations() {
  std::vector<Implementation> all = {{"scalar", CompositePremultipliedScalar},
                                     {"sse2", CompositePremultipliedSse2},
                                     {"dispatched", CompositePremultiplied}};
  if (HasSsse3()) all.push_back({"ssse3", CompositePremultipliedSsse3});
  if (HasAvx2()) all.push_back({"avx2", CompositePremultipliedAvx2});
  static const bool reported = [&] {
    std::printf("compositing forms run here:");
    for (const Implementation& implementation : all) std::printf(" %s", implementation.name);
    std::printf("\n");
    return true;
  }();
  (void)reported;
  return all;
}

struct NamedBackdrop {
  const char* name;
  Backdrop backdrop;
};

const NamedBackdrop kBackdrops[] = {{"white", kWhiteBackdrop},  {"black", {0, 0, 0}},
                                    {"grey", {128, 7, 0}},      {"checker 8", {255, 204, 8}},
                                    {"checker 1", {0, 255, 1}}, {"checker 7", {40, 90, 7}}};

uint32_t GreyAt(const Backdrop& backdrop, int32_t x, int32_t y) {
  if (backdrop.square == 0) return backdrop.light;
  const bool dark = (x / backdrop.square + y / backdrop.square) % 2 == 1;
  return dark ? backdrop.dark : backdrop.light;
}

TEST(TruncatedDivideBy255, ExactForEveryNumerator) {
  for (uint32_t value = 0; value <= 65025; ++value) {
    ASSERT_EQ(TruncatedDivideBy255(value), value / 255) << value;
  }
}

TEST(BgrRowStride, RoundsUpToFourBytes) {
  EXPECT_EQ(BgrRowStride(1), 4u);
  EXPECT_EQ(BgrRowStride(4), 12u);
  EXPECT_EQ(BgrRowStride(5), 16u);
  EXPECT_EQ(BgrRowStride(8192), 24576u);
}

// A source image at a given stride and a destination at the DIB stride, with
// every byte outside the pixels of the destination marked, so that writes to
// padding and beyond the last row show.
struct Images {
  int32_t width, height;
  size_t sourceStride, stride;
  std::vector<uint8_t> source, destination;
};

constexpr uint8_t kUntouched = 0x5C;

Images MakeImages(int32_t width, int32_t height, size_t extraSourceBytes) {
  Images images{
      width, height, static_cast<size_t>(width) * 4 + extraSourceBytes, BgrRowStride(width),
      {},    {}};
  images.source.resize(images.sourceStride * height);
  images.destination.assign(images.stride * height + 16, kUntouched);
  return images;
}

void Composite(const Implementation& implementation, Images& images, const Backdrop& backdrop) {
  implementation.composite(images.source.data(), images.sourceStride, images.width, images.height,
                           images.destination.data(), images.stride, backdrop);
}

// The two steps: the library un-premultiplies a copy into R, G, B, A bytes,
// then each channel is composited as (A * C + g * (255 - A)) / 255.
void ExpectTwoStepResultAndPadding(const Images& images, const Backdrop& backdrop) {
  std::vector<uint8_t> straight(images.source.size());
  plutovg_convert_argb_to_rgba(straight.data(), images.source.data(), images.width, images.height,
                               static_cast<int>(images.sourceStride));
  for (int32_t y = 0; y < images.height; ++y) {
    for (int32_t x = 0; x < images.width; ++x) {
      const uint8_t* s = &straight[y * images.sourceStride + x * 4];
      const uint8_t* d = &images.destination[y * images.stride + x * 3];
      const uint32_t a = s[3], k = GreyAt(backdrop, x, y) * (255 - a);
      ASSERT_EQ(d[0], (a * s[2] + k) / 255) << x << "," << y;
      ASSERT_EQ(d[1], (a * s[1] + k) / 255) << x << "," << y;
      ASSERT_EQ(d[2], (a * s[0] + k) / 255) << x << "," << y;
    }
    for (size_t pad = static_cast<size_t>(images.width) * 3; pad < images.stride; ++pad) {
      ASSERT_EQ(images.destination[y * images.stride + pad], kUntouched)
          << "padding written in row " << y;
    }
  }
  for (size_t i = images.stride * images.height; i < images.destination.size(); ++i) {
    ASSERT_EQ(images.destination[i], kUntouched) << "written past the last row";
  }
}

struct Pixel {
  uint8_t b, g, r, a;  // premultiplied, as the library stores them
  uint8_t blue, green, red;
};

TEST(CompositePremultiplied, SinglePixelsOntoWhite) {
  const Pixel cases[] = {
      {0, 0, 0, 0, 255, 255, 255},      // transparent -> white
      {56, 34, 12, 255, 56, 34, 12},    // opaque keeps its colour
      {0, 0, 0, 128, 127, 127, 127},    // half-transparent black
      {0, 0, 128, 128, 127, 127, 255},  // half-transparent red
      {1, 1, 1, 3, 253, 253, 253},      // straight 85: (3 * 85 + 255 * 252) / 255
      {100, 0, 0, 50, 254, 205, 205},   // premultiplied above alpha: 510 kept as 254
  };
  for (const Implementation& implementation : Implementations()) {
    for (const Pixel& p : cases) {
      // Forty copies, so that every vector step sees the pixel, wherever the
      // row starts, as well as the tail.
      constexpr int kCount = 40;
      uint8_t source[kCount * 4];
      for (int i = 0; i < kCount; ++i) {
        source[i * 4 + 0] = p.b, source[i * 4 + 1] = p.g, source[i * 4 + 2] = p.r;
        source[i * 4 + 3] = p.a;
      }
      uint8_t bgr[kCount * 3 + 1];
      std::fill(std::begin(bgr), std::end(bgr), 0xAA);
      implementation.composite(source, sizeof source, kCount, 1, bgr, kCount * 3, kWhiteBackdrop);
      for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(testing::Message()
                     << implementation.name << " pixel " << i << " of " << int(p.b) << ","
                     << int(p.g) << "," << int(p.r) << "," << int(p.a));
        EXPECT_EQ(bgr[i * 3 + 0], p.blue);
        EXPECT_EQ(bgr[i * 3 + 1], p.green);
        EXPECT_EQ(bgr[i * 3 + 2], p.red);
      }
      EXPECT_EQ(bgr[kCount * 3], 0xAA) << implementation.name << ": written past the row";
    }
  }
}

TEST(CompositePremultiplied, CheckerboardStartsLightAtTopLeft) {
  // Transparent 7 x 4 pixels onto squares of 3: light, light, light, dark...
  const char* const expected[] = {"LLLDDDL", "LLLDDDL", "LLLDDDL", "DDDLLLD"};
  const Backdrop backdrop = {230, 20, 3};
  for (const Implementation& implementation : Implementations()) {
    Images images = MakeImages(7, 4, 0);
    Composite(implementation, images, backdrop);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 7; ++x) {
        const uint8_t grey = expected[y][x] == 'L' ? 230 : 20;
        for (int channel = 0; channel < 3; ++channel) {
          ASSERT_EQ(images.destination[y * images.stride + x * 3 + channel], grey)
              << implementation.name << " " << x << "," << y;
        }
      }
    }
  }
}

TEST(CompositePremultiplied, EveryPremultipliedValueWithEveryAlpha) {
  // Row a holds alpha a with premultiplied values 0 ... 255 in each channel
  // (rotated between channels), values above alpha included; a second image
  // holds the values in reverse, so that each pair meets both the vector
  // steps and the tails.
  for (const Implementation& implementation : Implementations()) {
    for (bool reversed : {false, true}) {
      Images images = MakeImages(256, 256, 0);
      for (int32_t a = 0; a < 256; ++a) {
        for (int32_t x = 0; x < 256; ++x) {
          const int32_t c = reversed ? 255 - x : x;
          uint8_t* s = &images.source[a * images.sourceStride + x * 4];
          s[0] = static_cast<uint8_t>(c), s[1] = static_cast<uint8_t>(c + 85);
          s[2] = static_cast<uint8_t>(c + 170), s[3] = static_cast<uint8_t>(a);
        }
      }
      for (const NamedBackdrop& backdrop : kBackdrops) {
        SCOPED_TRACE(testing::Message() << implementation.name << " onto " << backdrop.name
                                        << (reversed ? ", reversed" : ""));
        images.destination.assign(images.destination.size(), kUntouched);
        Composite(implementation, images, backdrop.backdrop);
        ExpectTwoStepResultAndPadding(images, backdrop.backdrop);
      }
    }
  }
}

// Random bytes, with alpha drawn from the values that matter most half of the
// time (drawings have large transparent and opaque areas), and premultiplied
// values kept at or below alpha in a quarter of the pixels.
void FillLikeDrawing(Images& images, std::mt19937& random) {
  const uint8_t edgeAlphas[] = {0, 0, 255, 255, 1, 127, 128, 254};
  for (size_t i = 0; i + 4 <= images.source.size(); i += 4) {
    uint8_t* p = &images.source[i];
    p[3] = static_cast<uint8_t>(random() % 2 ? edgeAlphas[random() % sizeof edgeAlphas] : random());
    for (int c = 0; c < 3; ++c) {
      p[c] = static_cast<uint8_t>(random() % 4 == 0 ? random() % (p[3] + 1u) : random());
    }
  }
}

TEST(CompositePremultiplied, RandomImagesOfOddAndEvenWidths) {
  std::mt19937 random(20261216);
  for (const Implementation& implementation : Implementations()) {
    for (int32_t width :
         {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 31, 33, 47, 64, 67, 255, 256, 257, 700}) {
      for (size_t extraSourceBytes : {size_t{0}, size_t{4}, size_t{60}}) {
        for (const NamedBackdrop& backdrop : kBackdrops) {
          SCOPED_TRACE(testing::Message()
                       << implementation.name << " width " << width << " source stride +"
                       << extraSourceBytes << " onto " << backdrop.name);
          Images images = MakeImages(width, 9, extraSourceBytes);
          FillLikeDrawing(images, random);
          Composite(implementation, images, backdrop.backdrop);
          ExpectTwoStepResultAndPadding(images, backdrop.backdrop);
        }
      }
    }
  }
}

TEST(CompositePremultiplied, VectorFormsMatchScalarFormByteForByte) {
  // Whole destination buffers compared, padding and trailing bytes included.
  // 2048 x 1366 is large enough to be written with streaming stores.
  std::mt19937 random(4711);
  const std::vector<Implementation> implementations = Implementations();
  const struct { int32_t width, height; } sizes[] = {{9, 5}, {47, 16}, {1001, 16}, {2048, 1366}};
  for (const auto& size : sizes) {
    Images scalar = MakeImages(size.width, size.height, 12);
    FillLikeDrawing(scalar, random);
    for (const NamedBackdrop& backdrop : kBackdrops) {
      scalar.destination.assign(scalar.destination.size(), kUntouched);
      Composite(implementations[0], scalar, backdrop.backdrop);
      for (size_t i = 1; i < implementations.size(); ++i) {
        SCOPED_TRACE(testing::Message() << implementations[i].name << " " << size.width << " x "
                                        << size.height << " onto " << backdrop.name);
        Images vector = scalar;
        vector.destination.assign(vector.destination.size(), kUntouched);
        Composite(implementations[i], vector, backdrop.backdrop);
        ASSERT_EQ(scalar.destination, vector.destination);
      }
    }
  }
}

TEST(CompositePremultiplied, InPlaceGivesTheSameRows) {
  // The library's pixels compacted where they lie, rows 4 * width bytes apart
  // in and BgrRowStride(width) apart out, as the section that becomes the DIB.
  // 2048 x 1366 is written with streaming stores.
  std::mt19937 random(99);
  const struct {
    int32_t width, height;
  } sizes[] = {{1, 9},  {3, 9},   {5, 9},    {16, 9},     {17, 9},
               {61, 9}, {300, 9}, {1001, 9}, {2048, 1366}};
  for (const Implementation& implementation : Implementations()) {
    for (const auto& size : sizes) {
      const int32_t width = size.width;
      for (const NamedBackdrop& backdrop : {kBackdrops[0], kBackdrops[3]}) {
        SCOPED_TRACE(testing::Message()
                     << implementation.name << " width " << width << " onto " << backdrop.name);
        Images images = MakeImages(width, size.height, 0);
        FillLikeDrawing(images, random);
        Composite(implementation, images, backdrop.backdrop);
        std::vector<uint8_t> inPlace = images.source;
        implementation.composite(inPlace.data(), images.sourceStride, width, images.height,
                                 inPlace.data(), images.stride, backdrop.backdrop);
        for (int32_t y = 0; y < images.height; ++y) {
          ASSERT_TRUE(std::equal(&inPlace[y * images.stride],
                                 &inPlace[y * images.stride + 3 * width],
                                 &images.destination[y * images.stride]))
              << "row " << y;
        }
      }
    }
  }
}

}  // namespace
