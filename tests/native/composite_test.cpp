#include "raster/composite.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using CompositeFunction = void (*)(const uint8_t*, size_t, int32_t, int32_t, uint8_t*, size_t);

struct Implementation {
  const char* name;
  CompositeFunction composite;
};

// The scalar definition first, then every vector form this processor runs.
std::vector<Implementation> Implementations() {
  std::vector<Implementation> all = {{"scalar", CompositeOntoWhiteScalar},
                                     {"sse2", CompositeOntoWhiteSse2},
                                     {"dispatched", CompositeOntoWhite}};
  if (HasSsse3()) all.push_back({"ssse3", CompositeOntoWhiteSsse3});
  return all;
}

TEST(DivideBy255, ExactForEveryNumerator) {
  for (uint32_t value = 0; value <= 65025; ++value) {
    ASSERT_EQ(DivideBy255(value), value / 255) << value;
  }
}

TEST(BgrRowStride, RoundsUpToFourBytes) {
  EXPECT_EQ(BgrRowStride(1), 4u);
  EXPECT_EQ(BgrRowStride(4), 12u);
  EXPECT_EQ(BgrRowStride(5), 16u);
  EXPECT_EQ(BgrRowStride(8192), 24576u);
}

struct Pixel {
  uint8_t r, g, b, a;
  uint8_t blue, green, red;
};

TEST(CompositeOntoWhite, SinglePixels) {
  const Pixel cases[] = {
      {0, 0, 0, 0, 255, 255, 255},            // transparent -> white
      {12, 34, 56, 0, 255, 255, 255},         // colour of a transparent pixel is ignored
      {12, 34, 56, 255, 56, 34, 12},          // opaque keeps its colour, stored B, G, R
      {0, 0, 0, 128, 127, 127, 127},          // half-transparent black
      {255, 0, 0, 128, 127, 127, 255},        // half-transparent red
      {200, 100, 50, 1, 254, 254, 254},       // (1*200 + 255*254) / 255 = 254.78, truncated
  };
  for (const Implementation& implementation : Implementations()) {
    for (const Pixel& p : cases) {
      // Forty copies, so that every vector step sees the pixel, wherever the
      // row starts, as well as the tail.
      constexpr int kCount = 40;
      uint8_t rgba[kCount * 4];
      for (int i = 0; i < kCount; ++i) {
        rgba[i * 4 + 0] = p.r, rgba[i * 4 + 1] = p.g, rgba[i * 4 + 2] = p.b, rgba[i * 4 + 3] = p.a;
      }
      uint8_t bgr[kCount * 3 + 1];
      std::fill(std::begin(bgr), std::end(bgr), 0xAA);
      implementation.composite(rgba, sizeof rgba, kCount, 1, bgr, kCount * 3);
      for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(testing::Message() << implementation.name << " pixel " << i << " of "
                                        << int(p.r) << "," << int(p.g) << "," << int(p.b) << ","
                                        << int(p.a));
        EXPECT_EQ(bgr[i * 3 + 0], p.blue);
        EXPECT_EQ(bgr[i * 3 + 1], p.green);
        EXPECT_EQ(bgr[i * 3 + 2], p.red);
      }
      EXPECT_EQ(bgr[kCount * 3], 0xAA) << implementation.name << ": written past the row";
    }
  }
}

// A source image at a given stride and a destination at the DIB stride, with
// every byte outside the pixels of both marked, so that writes to padding and
// beyond the last row show.
struct Images {
  int32_t width, height;
  size_t sourceStride, stride;
  std::vector<uint8_t> source, destination;
};

constexpr uint8_t kUntouched = 0x5C;

Images MakeImages(int32_t width, int32_t height, size_t extraSourceBytes) {
  Images images{width, height, static_cast<size_t>(width) * 4 + extraSourceBytes,
                BgrRowStride(width), {}, {}};
  images.source.resize(images.sourceStride * height);
  images.destination.assign(images.stride * height + 16, kUntouched);
  return images;
}

void Composite(const Implementation& implementation, Images& images) {
  implementation.composite(images.source.data(), images.sourceStride, images.width,
                           images.height, images.destination.data(), images.stride);
}

// The formula written out once more, independent of both implementations.
void ExpectFormulaAndPadding(const Images& images) {
  for (int32_t y = 0; y < images.height; ++y) {
    for (int32_t x = 0; x < images.width; ++x) {
      const uint8_t* s = &images.source[y * images.sourceStride + x * 4];
      const uint8_t* d = &images.destination[y * images.stride + x * 3];
      const uint32_t a = s[3], k = 255 * (255 - a);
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

TEST(CompositeOntoWhite, EveryAlphaWithEveryColourValue) {
  // Row a holds alpha a with colour values 0 ... 255 in each channel, rotated
  // between channels so that each channel meets every value.
  for (const Implementation& implementation : Implementations()) {
    SCOPED_TRACE(implementation.name);
    Images images = MakeImages(256, 256, 0);
    for (int32_t a = 0; a < 256; ++a) {
      for (int32_t c = 0; c < 256; ++c) {
        uint8_t* s = &images.source[a * images.sourceStride + c * 4];
        s[0] = static_cast<uint8_t>(c), s[1] = static_cast<uint8_t>(c + 85);
        s[2] = static_cast<uint8_t>(c + 170), s[3] = static_cast<uint8_t>(a);
      }
    }
    Composite(implementation, images);
    ExpectFormulaAndPadding(images);
  }
}

TEST(CompositeOntoWhite, RandomImagesOfOddAndEvenWidths) {
  std::mt19937 random(20261216);
  for (const Implementation& implementation : Implementations()) {
    for (int32_t width = 1; width <= 67; ++width) {
      for (size_t extraSourceBytes : {size_t{0}, size_t{4}, size_t{8}, size_t{60}}) {
        SCOPED_TRACE(testing::Message() << implementation.name << " width " << width
                                        << " source stride +" << extraSourceBytes);
        Images images = MakeImages(width, 3, extraSourceBytes);
        for (uint8_t& byte : images.source) byte = static_cast<uint8_t>(random());
        Composite(implementation, images);
        ExpectFormulaAndPadding(images);
      }
    }
  }
}

TEST(CompositeOntoWhite, VectorFormsMatchScalarFormByteForByte) {
  // Whole destination buffers compared, padding and trailing bytes included;
  // alpha drawn from the values that matter most (0, 1, 254, 255) half of the
  // time, as drawings have large transparent and opaque areas. Rows start at
  // every offset modulo 16; 2048 x 1366 is large enough to be streamed.
  std::mt19937 random(4711);
  const uint8_t edgeAlphas[] = {0, 1, 127, 128, 254, 255};
  const std::vector<Implementation> implementations = Implementations();
  const struct {
    int32_t width, height;
  } sizes[] = {{1, 5},  {2, 5},  {3, 5},  {4, 5},  {5, 5},   {7, 5},    {8, 5},    {9, 5},
               {15, 5}, {16, 5}, {17, 5}, {31, 5}, {33, 5},  {47, 16},  {48, 16},  {64, 5},
               {255, 5}, {1001, 16}, {2048, 1366}};
  for (const auto& size : sizes) {
    Images scalar = MakeImages(size.width, size.height, 12);
    for (size_t i = 0; i < scalar.source.size(); ++i) {
      const bool alphaByte = i % scalar.sourceStride % 4 == 3;
      scalar.source[i] = static_cast<uint8_t>(alphaByte && random() % 2
                                                  ? edgeAlphas[random() % sizeof edgeAlphas]
                                                  : random());
    }
    Composite(implementations[0], scalar);
    for (size_t i = 1; i < implementations.size(); ++i) {
      SCOPED_TRACE(testing::Message() << implementations[i].name << " " << size.width << " x "
                                      << size.height);
      Images vector = scalar;
      vector.destination.assign(vector.destination.size(), kUntouched);
      Composite(implementations[i], vector);
      ASSERT_EQ(scalar.destination, vector.destination);
    }
  }
}

// The library's un-premultiply of one ARGB word's bytes (B, G, R, A).
std::vector<uint8_t> Unpremultiplied(const std::vector<uint8_t>& premultiplied) {
  std::vector<uint8_t> straight(premultiplied.size());
  for (size_t i = 0; i < premultiplied.size(); i += 4) {
    const uint32_t alpha = premultiplied[i + 3];
    for (size_t c = 0; c < 3; ++c) {
      const uint32_t value = premultiplied[i + c];
      // R, G, B, A order for CompositeOntoWhite.
      straight[i + 2 - c] = static_cast<uint8_t>(
          alpha == 0 ? 0 : alpha == 255 ? value : value * 255 / alpha);
    }
    straight[i + 3] = static_cast<uint8_t>(alpha);
  }
  return straight;
}

// Every alpha with every premultiplied value up to it: onto white, the one
// pass gives the bytes of un-premultiplying and compositing onto white.
TEST(CompositePremultiplied, OntoWhiteMatchesUnpremultiplyThenWhite) {
  std::vector<uint8_t> premultiplied;
  for (uint32_t alpha = 0; alpha < 256; ++alpha) {
    for (uint32_t value = 0; value <= alpha; ++value) {
      premultiplied.insert(premultiplied.end(),
                           {uint8_t(value), uint8_t(alpha - value), uint8_t(value / 2), uint8_t(alpha)});
    }
  }
  const int32_t width = int32_t(premultiplied.size() / 4);
  std::vector<uint8_t> want(BgrRowStride(width)), got(BgrRowStride(width));
  const std::vector<uint8_t> straight = Unpremultiplied(premultiplied);
  CompositeOntoWhiteScalar(straight.data(), straight.size(), width, 1, want.data(), want.size());
  CompositePremultiplied(premultiplied.data(), premultiplied.size(), width, 1, got.data(),
                         got.size(), kWhiteBackdrop);
  EXPECT_EQ(got, want);
}

// A transparent 10 x 7 image onto 3-pixel squares shows the squares
// themselves, light at the top-left; a half-covered pixel uses its own
// square's grey; a solid backdrop has no squares.
TEST(CompositePremultiplied, EachPixelOntoItsSquaresGrey) {
  const int32_t width = 10, height = 7;
  std::vector<uint8_t> source(size_t(width) * height * 4, 0);
  // (4, 1) lies in square (1, 0): dark. Straight red 255 at alpha 128.
  uint8_t* half = &source[(1 * width + 4) * 4];
  half[2] = 128;
  half[3] = 128;
  const size_t stride = BgrRowStride(width);
  std::vector<uint8_t> bgr(stride * height);
  CompositePremultiplied(source.data(), size_t(width) * 4, width, height, bgr.data(), stride,
                         Backdrop{250, 100, 3});
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (x == 4 && y == 1) continue;
      const uint8_t grey = (x / 3 + y / 3) % 2 == 0 ? 250 : 100;
      for (int32_t c = 0; c < 3; ++c) {
        ASSERT_EQ(bgr[y * stride + x * 3 + c], grey) << x << "," << y;
      }
    }
  }
  const uint8_t* mixed = &bgr[1 * stride + 4 * 3];
  EXPECT_EQ(mixed[0], (100 * 127) / 255);             // blue: backdrop only
  EXPECT_EQ(mixed[2], (128 * 255 + 100 * 127) / 255);  // red over dark grey

  CompositePremultiplied(source.data(), size_t(width) * 4, width, height, bgr.data(), stride,
                         Backdrop{0x40, 0x40, 0});
  EXPECT_EQ(bgr[6 * stride + 9 * 3], 0x40);
  EXPECT_EQ(bgr[0], 0x40);
}

}  // namespace
