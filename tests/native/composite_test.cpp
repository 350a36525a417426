#include "raster/composite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
  for (const Pixel& p : cases) {
    const uint8_t rgba[4] = {p.r, p.g, p.b, p.a};
    uint8_t bgr[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    CompositeOntoWhite(rgba, 4, 1, 1, bgr, 4);
    EXPECT_EQ(bgr[0], p.blue) << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a);
    EXPECT_EQ(bgr[1], p.green);
    EXPECT_EQ(bgr[2], p.red);
    EXPECT_EQ(bgr[3], 0xAA) << "padding byte written";
  }
}

// Every pixel different, rows at the library's stride, destination at the
// DIB stride: checks positions, byte order and untouched padding.
void CheckImage(int32_t width, int32_t height) {
  const size_t sourceStride = static_cast<size_t>(width) * 4 + 8;  // library rows may be wider
  std::vector<uint8_t> source(sourceStride * height);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + 3);
  const size_t stride = BgrRowStride(width);
  std::vector<uint8_t> destination(stride * height, 0x5C);
  CompositeOntoWhite(source.data(), sourceStride, width, height, destination.data(), stride);

  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* s = &source[y * sourceStride + x * 4];
      const uint8_t* d = &destination[y * stride + x * 3];
      const uint32_t a = s[3], k = 255 * (255 - a);
      EXPECT_EQ(d[0], (a * s[2] + k) / 255) << x << "," << y;
      EXPECT_EQ(d[1], (a * s[1] + k) / 255) << x << "," << y;
      EXPECT_EQ(d[2], (a * s[0] + k) / 255) << x << "," << y;
    }
    for (size_t pad = static_cast<size_t>(width) * 3; pad < stride; ++pad) {
      EXPECT_EQ(destination[y * stride + pad], 0x5C) << "padding written in row " << y;
    }
  }
}

TEST(CompositeOntoWhite, RowsOfWidthFourAndFive) {
  CheckImage(4, 3);  // 12-byte rows, no padding
  CheckImage(5, 3);  // 16-byte rows, 1 byte of padding each
  CheckImage(7, 2);
}

}  // namespace
