// The filter engine on small images whose right answers are known by hand
// or by a property (a blur keeps a dot's weight, stays symmetric, and stays
// close to the true Gaussian; a refused primitive changes nothing).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "raster/filters/blur.h"
#include "raster/filters/color.h"
#include "raster/filters/combine.h"
#include "raster/filters/convolve.h"
#include "raster/filters/displace.h"
#include "raster/filters/filter_graph.h"
#include "raster/filters/lighting.h"
#include "raster/filters/morphology.h"
#include "raster/filters/tile.h"
#include "raster/filters/turbulence.h"

namespace {

using Pixel = std::array<uint8_t, 4>;

// Filters subtract what they spend from `remaining` through a non-const reference, so callers pass
// a mutable copy of this constant.
constexpr FilterBudget kPlenty = {uint64_t(1) << 40};

FilterImage Filled(int32_t width, int32_t height, Pixel pixel) {
  FilterImage image = BlankImage(width, height);
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    std::copy(pixel.begin(), pixel.end(), &image.pixels[i]);
  }
  return image;
}

// Rows are packed without padding, so (x, y) starts at byte (y * width + x) * 4: on a 3-wide image
// (1, 1) is byte 16. Nothing is checked; x and y must lie inside the image.
Pixel At(const FilterImage& image, int32_t x, int32_t y) {
  Pixel p;
  std::copy_n(&image.pixels[(size_t(y) * image.width + x) * 4], 4, p.begin());
  return p;
}

void Put(FilterImage& image, int32_t x, int32_t y, Pixel p) {
  std::copy(p.begin(), p.end(), &image.pixels[(size_t(y) * image.width + x) * 4]);
}

// A row of `width` pixels with one opaque white pixel in the middle.
FilterImage Dot(int32_t width) {
  FilterImage image = BlankImage(width, 1);
  Put(image, width / 2, 0, {255, 255, 255, 255});
  return image;
}

TEST(GaussianBlur, KeepsADotsWeightSymmetricAndNearTheGaussian) {
  // Small deviations take the sampled kernel; 2 and above the three boxes,
  // both with an odd (2.5 -> 5) and an even (3.2 -> 6) box width.
  for (float deviation : {0.5f, 1.2f, 2.5f, 3.2f, 6.f}) {
    SCOPED_TRACE(deviation);
    FilterImage image = Dot(101);
    FilterBudget budget = kPlenty;
    ASSERT_TRUE(GaussianBlur(image, deviation, 0, budget));
    // Alpha carries the dot's weight. Blurred pixels are rounded to whole bytes, so the sum may
    // stray a little from 255.
    int32_t total = 0;
    for (int32_t x = 0; x < 101; ++x) total += At(image, x, 0)[3];
    EXPECT_NEAR(total, 255, 12);
    const int32_t reach = BlurReach(deviation);
    for (int32_t x = 0; x < 101; ++x) {
      const Pixel p = At(image, x, 0);
      EXPECT_EQ(p[0], p[3]);  // white stays white where it lands
      if (std::abs(x - 50) > reach) {
        EXPECT_EQ(p[3], 0) << x;
      }
      // 0.5 skips only this comparison; its weight, reach and symmetry are still checked.
      if (deviation >= 1.f) {
        // The expected alpha is 255 times the normal density at distance x - 50. For a deviation
        // of 2.5 the centre is 255 / (2.5 * 2.507), about 40.7.
        const double gaussian = 255.0 / (deviation * std::sqrt(2 * M_PI)) *
                                std::exp(-(x - 50) * (x - 50) / (2.0 * deviation * deviation));
        // The curve's peak falls as 1 / deviation and so does the allowance: about 30% of the
        // peak, plus 1.5 for byte rounding.
        EXPECT_NEAR(p[3], gaussian, 0.12 * 255.0 / deviation + 1.5) << x;
      }
    }
    for (int32_t d = 1; d <= reach; ++d) {
      // An even box is shifted each way once, so one pixel of asymmetry.
      EXPECT_NEAR(At(image, 50 - d, 0)[3], At(image, 50 + d, 0)[3], 1) << d;
    }
  }
}

TEST(GaussianBlur, LeavesAnEvenFieldEvenAndBlursEachDirectionAlone) {
  FilterImage field = Filled(40, 40, {10, 20, 30, 40});
  FilterBudget budget = kPlenty;
  // A deviation of 3 gives a box of 6, and the three passes together reach 3 + 2 + 3 = 8 pixels
  // each way. Pixel (20, 20) is therefore fed by the field alone, while the corner is not.
  ASSERT_TRUE(GaussianBlur(field, 3, 3, budget));
  EXPECT_EQ(At(field, 20, 20), (Pixel{10, 20, 30, 40}));
  EXPECT_LT(At(field, 0, 0)[3], 40);  // the transparent outside bleeds in

  FilterImage column = BlankImage(9, 9);
  Put(column, 4, 4, {0, 0, 0, 255});
  ASSERT_TRUE(GaussianBlur(column, 0, 1, budget));
  EXPECT_EQ(At(column, 3, 4)[3], 0);
  EXPECT_GT(At(column, 4, 3)[3], 0);
}

// The three boxes of one direction as the header defines them, summed and
// divided plainly, one line at a time.
FilterImage PlainBoxBlur(const FilterImage& image, float deviation, bool horizontal) {
  // 2.5 gives floor(4.70 + 0.5) = 5 and 3.2 gives floor(6.02 + 0.5) = 6.
  const int32_t box = int32_t(std::floor(deviation * 1.87997120597325f + 0.5f));
  // An even box has no middle pixel. A box of 6 covers -3..2, then -2..3, and the third pass
  // widens to 7 with -3..3, so the offsets cancel out. A box of 5 covers -2..2 three times, since
  // -5 / 2 truncates to -2.
  const int32_t shift = box % 2 == 0 ? 1 : 0;
  const int32_t count = horizontal ? image.width : image.height;
  const int32_t lines = horizontal ? image.height : image.width;
  FilterImage out = image;
  const auto index = [&](int32_t line, int32_t i, int channel) {
    const int32_t x = horizontal ? i : line, y = horizontal ? line : i;
    return (size_t(y) * image.width + x) * 4 + channel;
  };
  for (const auto& [from, to] : {std::pair{-box / 2, box / 2 - shift},
                                 std::pair{-box / 2 + shift, box / 2},
                                 std::pair{-box / 2, box / 2}}) {
    // Each pass needs an untouched copy: the sliding sum later subtracts pixels behind i that
    // `out` has already overwritten.
    const FilterImage in = out;
    // The divisor stays the full box width even where the box hangs over the end of the line, so
    // what lies outside counts as transparent.
    const uint32_t width = uint32_t(to - from + 1);
    for (int32_t line = 0; line < lines; ++line) {
      for (int channel = 0; channel < 4; ++channel) {
        uint64_t sum = 0;
        for (int32_t k = std::max(from, 0); k <= std::min(to, count - 1); ++k) {
          sum += in.pixels[index(line, k, channel)];
        }
        for (int32_t i = 0; i < count; ++i) {
          // Adding half the width rounds to nearest: for a width of 5, a sum of 12 gives 2 and 13
          // gives 3.
          out.pixels[index(line, i, channel)] = uint8_t((sum + width / 2) / width);
          // After the write the window steps to i + 1: the pixel at i + from leaves and the one at
          // i + to + 1 enters, unless it lies outside the line.
          if (i + from >= 0 && i + from < count) sum -= in.pixels[index(line, i + from, channel)];
          if (i + to + 1 < count) sum += in.pixels[index(line, i + to + 1, channel)];
        }
      }
    }
  }
  return out;
}

TEST(GaussianBlur, BoxesMatchThePlainSumsAndDivisions) {
  struct Case { int32_t width, height; float deviationX, deviationY; };
  // Odd and even boxes, each direction alone and both, a box wider than the
  // image, and one wider than 2^14 (its divisions take the other path).
  const Case cases[] = {{37, 23, 2.5f, 0}, {37, 23, 0, 3.2f}, {37, 23, 6, 40},
                        {9, 50, 100, 2.1f}, {20000, 1, 9000, 0}, {1, 20000, 0, 9000}};
  // A fixed seed gives the same bytes on each run, and it carries over from case to case. The
  // bytes may have colour above alpha, which does not matter to sums taken one channel at a time.
  uint32_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.deviationX
                                    << " " << c.deviationY);
    FilterImage image = BlankImage(c.width, c.height);
    for (uint8_t& byte : image.pixels) byte = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
    FilterImage want = image;
    // Across first, then down. Each pass rounds to bytes, so the other order could differ by a
    // unit and fail the exact comparison below.
    if (c.deviationX > 0) want = PlainBoxBlur(want, c.deviationX, true);
    if (c.deviationY > 0) want = PlainBoxBlur(want, c.deviationY, false);
    FilterBudget budget = kPlenty;
    ASSERT_TRUE(GaussianBlur(image, c.deviationX, c.deviationY, budget));
    EXPECT_TRUE(image.pixels == want.pixels);
  }
}

TEST(GaussianBlur, RefusedWhenTheBudgetIsShortAndThenChangesNothing) {
  FilterImage image = Dot(101);
  const FilterImage before = image;
  // BlurCost must name the exact charge: one unit less is refused with image and budget untouched,
  // and the full amount succeeds and leaves 0.
  const uint64_t cost = BlurCost(101, 1, 10, 0);
  FilterBudget budget = {cost - 1};
  EXPECT_FALSE(GaussianBlur(image, 10, 0, budget));
  EXPECT_EQ(image.pixels, before.pixels);
  EXPECT_EQ(budget.remaining, cost - 1);
  budget.remaining += 1;
  EXPECT_TRUE(GaussianBlur(image, 10, 0, budget));
  EXPECT_EQ(budget.remaining, 0u);
}

TEST(GaussianBlur, RefusedOnceTheCancelFlagIsSet) {
  FilterImage image = Dot(101);
  volatile int32_t cancel = 0;
  FilterBudget budget = {kPlenty.remaining, &cancel};
  EXPECT_TRUE(GaussianBlur(image, 10, 0, budget));
  const FilterImage before = image;
  const uint64_t remaining = budget.remaining;
  cancel = 1;
  EXPECT_FALSE(GaussianBlur(image, 10, 0, budget));
  EXPECT_EQ(image.pixels, before.pixels);
  EXPECT_EQ(budget.remaining, remaining);
}

TEST(OffsetImage, MovesByWholePixelsAndDropsWhatLeaves) {
  // x and y are where the pixel from (1, 1) should land; -1 means it has left the image.
  struct Case { int32_t dx, dy, x, y; };
  for (const Case& c : {Case{0, 0, 1, 1}, Case{1, 0, 2, 1}, Case{-1, 1, 0, 2}, Case{5, 0, -1, -1}}) {
    FilterImage in = BlankImage(3, 3);
    Put(in, 1, 1, {1, 2, 3, 4});
    FilterImage out;
    FilterBudget budget = kPlenty;
    ASSERT_TRUE(OffsetImage(in, c.dx, c.dy, out, budget));
    int32_t lit = 0;
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 3; ++x) lit += At(out, x, y)[3] != 0;
    }
    EXPECT_EQ(lit, c.x < 0 ? 0 : 1);
    if (c.x >= 0) {
      EXPECT_EQ(At(out, c.x, c.y), (Pixel{1, 2, 3, 4}));
    }
  }
}

TEST(CompositeImages, EveryOperatorOnHalfRedOverOpaqueBlue) {
  struct Case { CompositeOperator op; std::array<float, 4> k; Pixel want; };
  // Top alpha 128 lets 127/255 of the bottom through. Over: red 128, blue 127, alpha 128 + 127 =
  // 255. Out and Xor lose the top because the bottom is opaque. Arithmetic {0, 1, 1, 0} sums the
  // alphas to 383, which is held to 255; {1, 0, 0, 0} multiplies, and red times 0 leaves no
  // colour; 0.5 alone is 127.5, rounded to 128.
  const Case cases[] = {
      {CompositeOperator::Over, {}, {128, 0, 127, 255}},
      {CompositeOperator::In, {}, {128, 0, 0, 128}},
      {CompositeOperator::Out, {}, {0, 0, 0, 0}},
      {CompositeOperator::Atop, {}, {128, 0, 127, 255}},
      {CompositeOperator::Xor, {}, {0, 0, 127, 127}},
      {CompositeOperator::Arithmetic, {0, 1, 1, 0}, {128, 0, 255, 255}},
      {CompositeOperator::Arithmetic, {1, 0, 0, 0}, {0, 0, 0, 128}},
      // Colour never exceeds alpha, whatever the k.
      {CompositeOperator::Arithmetic, {0, 0, 0, 0.5f}, {128, 128, 128, 128}},
  };
  for (const Case& c : cases) {
    FilterImage out;
    FilterBudget budget = kPlenty;
    ASSERT_TRUE(CompositeImages(Filled(1, 1, {128, 0, 0, 128}), Filled(1, 1, {0, 0, 255, 255}),
                                c.op, c.k, out, budget));
    EXPECT_EQ(At(out, 0, 0), c.want) << int(c.op);
  }
}

TEST(BlendImages, SeparableModesOnOpaqueGreys) {
  // For top 128 and bottom 64: Multiply is 128 * 64 / 255 = 32, Screen 128 + 64 - 32 = 160, and
  // Exclusion 128 + 64 - 2 * 32 = 128.
  struct Case { BlendMode mode; uint8_t want; };
  const Case cases[] = {
      {BlendMode::Normal, 128}, {BlendMode::Multiply, 32}, {BlendMode::Screen, 160},
      {BlendMode::Darken, 64}, {BlendMode::Lighten, 128}, {BlendMode::Difference, 64},
      {BlendMode::Exclusion, 128}, {BlendMode::HardLight, 64}, {BlendMode::Overlay, 64},
  };
  for (const Case& c : cases) {
    FilterImage out;
    FilterBudget budget = kPlenty;
    ASSERT_TRUE(BlendImages(Filled(1, 1, {128, 128, 128, 255}), Filled(1, 1, {64, 64, 64, 255}),
                            c.mode, out, budget));
    EXPECT_NEAR(At(out, 0, 0)[0], c.want, 1) << int(c.mode);
    EXPECT_EQ(At(out, 0, 0)[3], 255);
  }
  // Over a transparent backdrop every mode shows the top as it is.
  FilterImage out;
  FilterBudget budget = kPlenty;
  // Multiplying by the backdrop's zero colour would give black, but the blended part is weighted
  // by the backdrop's alpha, here 0.
  ASSERT_TRUE(BlendImages(Filled(1, 1, {100, 50, 0, 200}), BlankImage(1, 1), BlendMode::Multiply,
                          out, budget));
  EXPECT_EQ(At(out, 0, 0), (Pixel{100, 50, 0, 200}));
}

// hue, saturation, color and luminosity, worked by hand from the W3C
// compositing formulas (luminosity 0.3 R + 0.59 G + 0.11 B).
TEST(BlendImages, NonSeparableModesMixTheWholeColour) {
  const Pixel red = {255, 0, 0, 255}, grey = {128, 128, 128, 255}, green = {0, 128, 0, 255};
  const Pixel white = {255, 255, 255, 255};
  const struct {
    BlendMode mode;
    Pixel top, bottom;
    std::array<int, 3> want;
  } cases[] = {
      // red's hue at grey's saturation (none) and luminosity: grey
      {BlendMode::Hue, red, grey, {128, 128, 128}},
      // red at grey's luminosity, 0.502: (1.202, 0.202, 0.202) brought back
      // into range along the line to grey: (1, 0.289, 0.289)
      {BlendMode::Color, red, grey, {255, 74, 74}},
      // grey at red's luminosity, 0.3
      {BlendMode::Luminosity, red, grey, {77, 77, 77}},
      // green at white's saturation (none), keeping green's luminosity 0.296
      {BlendMode::Saturation, white, green, {75, 75, 75}},
  };
  for (const auto& c : cases) {
    FilterImage out;
    FilterBudget budget = kPlenty;
    ASSERT_TRUE(BlendImages(Filled(1, 1, c.top), Filled(1, 1, c.bottom), c.mode, out, budget));
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(At(out, 0, 0)[i], c.want[i], 1) << int(c.mode);
    EXPECT_EQ(At(out, 0, 0)[3], 255);
  }
}

TEST(MergeImages, LaterLayersGoOnTop) {
  FilterImage bottom = Filled(2, 1, {0, 0, 255, 255});
  FilterImage top = BlankImage(2, 1);
  Put(top, 1, 0, {128, 0, 0, 128});
  FilterImage out;
  FilterBudget budget = kPlenty;
  ASSERT_TRUE(MergeImages({&bottom, &top}, 2, 1, out, budget));
  EXPECT_EQ(At(out, 0, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(At(out, 1, 0), (Pixel{128, 0, 127, 255}));
}

TEST(Morphology, ErodeShrinksAndDilateGrowsByTheRadius) {
  // A 5 x 5 opaque square in a 15 x 15 image: radius 1 takes a ring off or
  // adds one; radius 3 erodes it away; radii act per direction.
  struct Case { int32_t rx, ry; bool dilate; int32_t width, height; };
  const Case cases[] = {{1, 1, false, 3, 3}, {1, 1, true, 7, 7}, {3, 3, false, 0, 0},
                        {2, 0, true, 9, 5}, {0, 2, false, 5, 1}};
  for (const Case& c : cases) {
    FilterImage image = BlankImage(15, 15);
    for (int32_t y = 5; y < 10; ++y) {
      for (int32_t x = 5; x < 10; ++x) Put(image, x, y, {255, 0, 0, 255});
    }
    FilterBudget budget = kPlenty;
    ASSERT_TRUE(Morphology(image, c.rx, c.ry, c.dilate, budget));
    // Row 7 and column 7 pass through the middle of the square, so counting opaque pixels along
    // them measures its extent.
    int32_t columns = 0, rows = 0;
    for (int32_t i = 0; i < 15; ++i) {
      columns += At(image, i, 7)[3] == 255;
      rows += At(image, 7, i)[3] == 255;
    }
    EXPECT_EQ(columns, c.width) << c.rx << "," << c.ry << (c.dilate ? " dilate" : " erode");
    EXPECT_EQ(rows, c.height) << c.rx << "," << c.ry << (c.dilate ? " dilate" : " erode");
  }
  FilterImage image = BlankImage(10, 10);
  FilterBudget tight = {10 * 10 * 4 - 1};
  EXPECT_FALSE(Morphology(image, 1, 1, true, tight));
}

TEST(Morphology, TheWindowIsCentredSoEdgesMoveEvenly) {
  // A window of 2r pixels (x - r to x + r - 1) would erode r from the left
  // and r - 1 from the right, shifting the result by half a pixel: a
  // 6-pixel square at columns 4..9 eroded by 2 keeps 6..7, dilated 2..11.
  struct Case { bool dilate; int32_t first, last; };
  const Case cases[] = {{false, 6, 7}, {true, 2, 11}};
  for (const Case& c : cases) {
    FilterImage image = BlankImage(16, 1);
    for (int32_t x = 4; x < 10; ++x) Put(image, x, 0, {0, 0, 191, 191});
    FilterBudget budget = kPlenty;
    ASSERT_TRUE(Morphology(image, 2, 0, c.dilate, budget));
    for (int32_t x = 0; x < 16; ++x) {
      const bool inside = x >= c.first && x <= c.last;
      EXPECT_EQ(At(image, x, 0)[3], inside ? 191 : 0) << x << (c.dilate ? " dilate" : " erode");
    }
  }
}

TEST(LightImage, LightOnAFlatSurfaceFollowsTheAngleToTheLight) {
  // An opaque flat surface faces +z everywhere; the light's angle alone
  // decides. Pixel (0, 0) and (9, 0) of a 10 x 1 image.
  struct Case {
    const char* name;
    LightSource light;
    bool specular;
    float exponent;
    int near, far;
  };
  // At elevation 90 the light shines straight down, so N . L = 1 and the result is 255; at 30
  // degrees it is sin(30) = 0.5, or 128.
  LightSource overhead;
  overhead.elevation = 90;
  LightSource low = overhead;
  low.elevation = 30;
  // At x = 9 this light is 9 across and 9 up, so the cosine is 0.707 and the result 255 * 0.707 =
  // 180.
  LightSource point;
  point.type = LightSource::Type::Point;
  point.z = 10;  // 9 above the surface (alpha 1 times surfaceScale 1)
  // Copied from the point light, so it stands in the same place; x = 9 is 45 degrees off its axis.
  LightSource spot = point;
  spot.type = LightSource::Type::Spot;
  spot.pointsAtZ = 0;  // straight down onto (0, 0)
  spot.coneLimited = true;
  spot.coneAngle = 30;
  const Case cases[] = {
      {"distant overhead", overhead, false, 1, 255, 255},
      {"distant at 30 degrees", low, false, 1, 128, 128},
      {"point", point, false, 1, 255, 180},  // 45 degrees at x = 9
      {"spot cone", spot, false, 1, 255, 0},  // x = 9 lies outside 30 degrees
      {"specular overhead", overhead, true, 20, 255, 255},
      {"specular at 30 degrees", low, true, 4, 143, 143},  // (N . H)^4 = cos(30)^4
  };
  for (const Case& c : cases) {
    // The surface height comes from alpha, so a uniform 255 makes it flat; the black colour has no
    // part in the result.
    FilterImage image = Filled(10, 1, {0, 0, 0, 255});
    Lighting lighting;
    lighting.light = c.light;
    lighting.specular = c.specular;
    lighting.exponent = c.exponent;
    FilterBudget budget = kPlenty;
    ASSERT_TRUE(LightImage(image, lighting, budget)) << c.name;
    EXPECT_NEAR(At(image, 0, 0)[0], c.near, 2) << c.name;
    EXPECT_NEAR(At(image, 9, 0)[0], c.far, 2) << c.name;
    // Diffuse light yields an opaque image, while specular light carries its strength in alpha,
    // here equal to the red.
    EXPECT_EQ(At(image, 0, 0)[3], c.specular ? At(image, 0, 0)[0] : 255) << c.name;
  }
}

TEST(Convolve, KernelsTurnedByHalfATurnWithEachEdgeMode) {
  // A 3 x 3 image, one opaque pixel per value 10, 20, ... row by row.
  FilterImage image = BlankImage(3, 3);
  for (int32_t i = 0; i < 9; ++i) Put(image, i % 3, i / 3, {uint8_t(10 * (i + 1)), 0, 0, 255});
  struct Case {
    const char* name;
    std::vector<float> kernel;
    EdgeMode edge;
    int32_t x, y;
    uint8_t red, alpha;
  };
  // The turned kernel puts its first weight on the pixel at (x + 1, y + 1). From (0, 0) that is
  // the middle, 50. From (2, 2) it is (3, 3), outside the image: Duplicate takes the nearest edge
  // pixel, 90, Wrap comes round to (0, 0), 10, and None supplies transparent black.
  const Case cases[] = {
      {"identity", {0, 0, 0, 0, 1, 0, 0, 0, 0}, EdgeMode::Duplicate, 0, 0, 10, 255},
      // Weight at the first place reads the pixel down and right.
      {"shift", {1, 0, 0, 0, 0, 0, 0, 0, 0}, EdgeMode::Duplicate, 0, 0, 50, 255},
      {"shift off the edge, duplicated", {1, 0, 0, 0, 0, 0, 0, 0, 0}, EdgeMode::Duplicate, 2, 2,
       90, 255},
      {"shift off the edge, wrapped", {1, 0, 0, 0, 0, 0, 0, 0, 0}, EdgeMode::Wrap, 2, 2, 10, 255},
      {"shift off the edge, none", {1, 0, 0, 0, 0, 0, 0, 0, 0}, EdgeMode::None, 2, 2, 0, 0},
  };
  for (const Case& c : cases) {
    ConvolveMatrix m;
    m.kernel = c.kernel;
    m.edgeMode = c.edge;
    FilterImage out = image;
    FilterBudget budget = kPlenty;
    ASSERT_TRUE(Convolve(out, m, budget)) << c.name;
    EXPECT_EQ(At(out, c.x, c.y)[0], c.red) << c.name;
    EXPECT_EQ(At(out, c.x, c.y)[3], c.alpha) << c.name;
  }
  // Two weights cannot fill the 3 x 3 kernel that the cases above use with the same default order,
  // so this is refused whatever the budget.
  ConvolveMatrix wrong;
  wrong.kernel = {1, 2};
  FilterBudget budget = kPlenty;
  EXPECT_FALSE(Convolve(image, wrong, budget));
}

TEST(Displace, TheMapsChannelMovesWhereEachPixelIsTakenFrom) {
  FilterImage in = BlankImage(8, 1);
  for (int32_t x = 0; x < 8; ++x) Put(in, x, 0, {uint8_t(x * 10), 0, 0, 255});
  // The shift is scale * (channel / 255 - 0.5) with a scale of 4: 255 gives 2, 0 gives -2, and 128
  // gives 0.008, which picks the same pixel. For x = 3 the red is then 50, 10 or 30.
  struct Case { uint8_t mapAlpha; int32_t shift; };
  for (const Case& c : {Case{255, 2}, Case{0, -2}, Case{128, 0}}) {
    FilterImage map = Filled(8, 1, {0, 0, 0, c.mapAlpha});
    FilterImage out;
    FilterBudget budget = kPlenty;
    ASSERT_TRUE(Displace(in, map, 4, 0, 3, 3, out, budget));  // across only
    EXPECT_EQ(At(out, 3, 0)[0], uint8_t((3 + c.shift) * 10)) << int(c.mapAlpha);
    // Taken from beyond the image: transparent.
    const int32_t beyond = c.shift > 0 ? 7 : 0;
    EXPECT_EQ(At(out, beyond, 0)[3], c.shift == 0 ? 255 : 0) << int(c.mapAlpha);
  }
}

TEST(TurbulenceImage, NoiseFollowsSeedFrequencyAndStitching) {
  Turbulence t;
  t.baseFrequencyX = t.baseFrequencyY = 0.05;
  t.octaves = 3;
  FilterImage first, again, other;
  FilterBudget budget = kPlenty;
  ASSERT_TRUE(TurbulenceImage(64, 64, t, first, budget));
  ASSERT_TRUE(TurbulenceImage(64, 64, t, again, budget));
  t.seed = 7;
  ASSERT_TRUE(TurbulenceImage(64, 64, t, other, budget));
  EXPECT_EQ(first.pixels, again.pixels);
  EXPECT_NE(first.pixels, other.pixels);
  // A seed's whole part seeds the lattice: 7.9 is 7, not 8.
  t.seed = 7.9;
  ASSERT_TRUE(TurbulenceImage(64, 64, t, again, budget));
  EXPECT_EQ(again.pixels, other.pixels);
  // A seed past the generator's range is held to its end; not a number is 0.
  t.seed = 2147483647.0;
  ASSERT_TRUE(TurbulenceImage(64, 64, t, other, budget));
  t.seed = 1e30;
  ASSERT_TRUE(TurbulenceImage(64, 64, t, again, budget));
  EXPECT_EQ(again.pixels, other.pixels);
  t.seed = NAN;
  ASSERT_TRUE(TurbulenceImage(64, 64, t, again, budget));
  EXPECT_EQ(again.pixels, first.pixels);
  t.seed = 0;
  int32_t lit = 0;
  for (size_t i = 3; i < first.pixels.size(); i += 4) lit += first.pixels[i] > 0;
  EXPECT_GT(lit, 64 * 64 / 2);

  // At frequency 0 every lattice distance is 0: fractal noise is the middle
  // grey at half alpha, turbulence nothing.
  Turbulence flat;
  flat.fractalNoise = true;
  ASSERT_TRUE(TurbulenceImage(4, 4, flat, first, budget));
  EXPECT_EQ(At(first, 2, 2), (Pixel{64, 64, 64, 128}));
  flat.fractalNoise = false;
  ASSERT_TRUE(TurbulenceImage(4, 4, flat, first, budget));
  EXPECT_EQ(At(first, 2, 2), (Pixel{0, 0, 0, 0}));

  // Stitched tiles repeat: a column and the one a tile width on are equal.
  Turbulence stitched = t;
  stitched.stitchTiles = true;
  stitched.tile = {0, 0, 32, 32};
  ASSERT_TRUE(TurbulenceImage(64, 8, stitched, first, budget));
  for (int32_t y = 0; y < 8; ++y) EXPECT_EQ(At(first, 3, y), At(first, 35, y)) << y;

  FilterBudget tight = {64 * 64 * 3 * 4 - 1};
  EXPECT_FALSE(TurbulenceImage(64, 64, t, first, tight));
}

TEST(TileImage, RepeatsTheTileEdgeToEdgeFromWhereItLies) {
  FilterImage in = BlankImage(6, 1);
  Put(in, 2, 0, {1, 0, 0, 255});
  Put(in, 3, 0, {2, 0, 0, 255});
  FilterImage out;
  FilterBudget budget = kPlenty;
  ASSERT_TRUE(TileImage(in, {2, 0, 4, 1}, out, budget));
  // The tile covers x = 2 and 3, its right edge 4 being excluded. It keeps its phase: x = 0 lies
  // one tile width left of x = 2 and shows the same pixel.
  const uint8_t want[] = {1, 2, 1, 2, 1, 2};
  for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(At(out, x, 0)[0], want[x]) << x;
  // `out` still holds the earlier pattern, so alpha 0 shows that the call replaced it; an empty
  // tile still returns true.
  ASSERT_TRUE(TileImage(in, {7, 0, 9, 1}, out, budget));  // a tile outside: nothing
  EXPECT_EQ(At(out, 0, 0)[3], 0);
}

TEST(ColorOperations, MatrixAndTransferOnStraightColour) {
  struct Case {
    const char* name;
    Pixel in;
    std::function<bool(FilterImage&, FilterBudget&)> apply;
    Pixel want;
  };
  // Sets one channel's function and leaves the other three as default constructed, which must pass
  // their channel through. The returned lambda copies `functions`, a local that is gone when the
  // case runs.
  auto transfer = [](TransferFunction f, int channel) {
    std::array<TransferFunction, 4> functions;
    functions[size_t(channel)] = std::move(f);
    return [functions](FilterImage& image, FilterBudget& budget) {
      return ApplyComponentTransfer(image, functions, budget);
    };
  };
  TransferFunction invert{TransferType::Table, {1, 0}};
  // Discrete splits the range into equal steps: 200 / 255 * 2 = 1.57 falls in the second, giving
  // 0.8 * 255 = 204.
  TransferFunction steps{TransferType::Discrete, {0.2f, 0.8f}};
  // Slope 0.5 and intercept 0.25: 200 * 0.5 + 63.75 = 163.75, rounded to 164.
  TransferFunction linear{TransferType::Linear, {}, 0.5f, 0.25f};
  // After slope and intercept come amplitude 1, exponent 2 and offset 0: (128 / 255)^2 * 255 = 64.
  TransferFunction gamma{TransferType::Gamma, {}, 1, 0, 1, 2, 0};
  const Case cases[] = {
      {"saturate 0 of red", {255, 0, 0, 255},
       [](FilterImage& i, FilterBudget& b) { return ApplyColorMatrix(i, SaturateMatrix(0), b); },
       {54, 54, 54, 255}},
      {"hue 0 is identity", {10, 200, 30, 255},
       [](FilterImage& i, FilterBudget& b) { return ApplyColorMatrix(i, HueRotateMatrix(0), b); },
       {10, 200, 30, 255}},
      {"luminance to alpha of white", {255, 255, 255, 255},
       [](FilterImage& i, FilterBudget& b) {
         return ApplyColorMatrix(i, LuminanceToAlphaMatrix(), b);
       },
       {0, 0, 0, 255}},
      // Half-transparent: the straight colour (200) is what the table sees.
      {"inverting table", {100, 0, 0, 128}, transfer(invert, 0), {28, 0, 0, 128}},
      {"discrete", {200, 0, 0, 255}, transfer(steps, 0), {204, 0, 0, 255}},
      {"linear", {0, 200, 0, 255}, transfer(linear, 1), {0, 164, 0, 255}},
      {"gamma", {0, 0, 128, 255}, transfer(gamma, 2), {0, 0, 64, 255}},
      {"alpha table", {0, 0, 0, 255}, transfer(invert, 3), {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    FilterImage image = Filled(1, 1, c.in);
    FilterBudget budget = kPlenty;
    ASSERT_TRUE(c.apply(image, budget));
    const Pixel got = At(image, 0, 0);
    // Going to straight colour and back rounds more than once: 100 at alpha 128 is 199 straight,
    // 56 inverted, and 28 premultiplied. One unit of slack allows for that.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[size_t(i)], c.want[size_t(i)], 1) << c.name;
  }
}

TEST(ColorSpaces, TablesFollowTheSrgbCurveAndKeepAlpha) {
  EXPECT_EQ(SrgbToLinear(0), 0);
  EXPECT_EQ(SrgbToLinear(255), 255);
  EXPECT_EQ(SrgbToLinear(188), 128);
  EXPECT_EQ(SrgbToLinear(10), 1);  // the straight part near black
  // The curve applies to straight colour: 188 becomes 128, stored at alpha 128 as 128 * 128 / 255
  // = 64. Colour at 0 or equal to alpha stays put.
  FilterImage image = Filled(1, 1, {94, 0, 128, 128});  // straight 188, 0, 255
  ConvertToLinearRgb(image);
  EXPECT_EQ(At(image, 0, 0), (Pixel{64, 0, 128, 128}));
  ConvertToSrgb(image);
  EXPECT_EQ(At(image, 0, 0), (Pixel{94, 0, 128, 128}));
}

TEST(RunFilter, NamedResultsSourcesDefaultsAndSubregions) {
  FilterImage source = BlankImage(4, 1);
  Put(source, 0, 0, {0, 0, 255, 255});
  // `moved` has the blue pixel at 2. The merge lays SourceAlpha, the source's shape in black,
  // above it, giving black at 0 and blue at 2, and the last Offset hands that on unmoved. Were the
  // flood picked up, green would show.
  std::vector<FilterPrimitive> chain(4);
  chain[0].kind = PrimitiveKind::Offset;  // no `in`: the source
  chain[0].dx = 2;
  chain[0].result = "moved";
  chain[1].kind = PrimitiveKind::Flood;  // made and then not used
  chain[1].color = {0, 255, 0, 255};
  chain[2].kind = PrimitiveKind::Merge;
  chain[2].mergeInputs = {"moved", "SourceAlpha"};
  chain[3].kind = PrimitiveKind::Offset;  // an unknown name reads the previous result
  chain[3].in = "nothing";
  for (FilterPrimitive& p : chain) {
    p.linearRgb = false;
    p.subregion = {0, 0, 4, 1};
  }
  // Set after the loop, which would otherwise overwrite it. The right edge is excluded, so x = 2
  // still belongs to the merge.
  chain[2].subregion = {0, 0, 3, 1};
  FilterImage out;
  FilterBudget budget = kPlenty;
  ASSERT_TRUE(RunFilter(source, chain, budget, out));
  EXPECT_EQ(At(out, 0, 0), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(At(out, 1, 0), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(At(out, 2, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(At(out, 3, 0), (Pixel{0, 0, 0, 0}));

  chain[2].subregion = {0, 0, 2, 1};  // now the merge drops the moved pixel
  ASSERT_TRUE(RunFilter(source, chain, budget, out));
  EXPECT_EQ(At(out, 2, 0), (Pixel{0, 0, 0, 0}));
}

// A feTile of an offset result repeats where the offset's input was made
// (the flood's four pixels, the moved flood's last two of them), and the
// offset itself is cut nowhere but its own subregion.
TEST(RunFilter, TilesAnOffsetWithinItsInputsArea) {
  std::vector<FilterPrimitive> chain(3);
  chain[0].kind = PrimitiveKind::Flood;
  chain[0].color = {255, 0, 0, 255};
  chain[0].subregion = {0, 0, 4, 1};
  chain[1].kind = PrimitiveKind::Offset;
  chain[1].dx = 2;
  chain[1].keepsInputArea = true;
  chain[1].result = "moved";
  chain[2].kind = PrimitiveKind::Tile;
  for (FilterPrimitive& p : chain) p.linearRgb = false;
  chain[1].subregion = chain[2].subregion = {0, 0, 12, 1};
  FilterImage out;
  FilterBudget budget = kPlenty;
  ASSERT_TRUE(RunFilter(BlankImage(12, 1), chain, budget, out));
  for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(At(out, x, 0)[3], x % 4 >= 2 ? 255 : 0) << x;

  chain.pop_back();  // the offset alone: moved whole, past the flood's area
  ASSERT_TRUE(RunFilter(BlankImage(12, 1), chain, budget, out));
  for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(At(out, x, 0)[3], x >= 2 && x < 6 ? 255 : 0) << x;
}

TEST(RunFilter, LinearRgbPrimitivesReturnSrgbAndFloodsConvertTheirColour) {
  std::vector<FilterPrimitive> chain(1);
  chain[0].kind = PrimitiveKind::Flood;
  // linearRgb stays at its default here. 188 becomes 128 in linear light and comes back as 188;
  // left unconverted, it would come out lighter.
  chain[0].color = {188, 188, 188, 255};
  chain[0].subregion = {0, 0, 1, 1};
  FilterImage out;
  FilterBudget budget = kPlenty;
  ASSERT_TRUE(RunFilter(BlankImage(2, 1), chain, budget, out));
  EXPECT_EQ(At(out, 0, 0), (Pixel{188, 188, 188, 255}));
  EXPECT_EQ(At(out, 1, 0), (Pixel{0, 0, 0, 0}));
}

TEST(RunFilter, DropShadowSitsUnderTheInputAndTheChainStopsWhenTheBudgetRunsOut) {
  FilterImage source = BlankImage(20, 20);
  for (int32_t y = 5; y < 10; ++y) {
    for (int32_t x = 5; x < 10; ++x) Put(source, x, y, {255, 0, 0, 255});
  }
  std::vector<FilterPrimitive> chain(1);
  chain[0].kind = PrimitiveKind::DropShadow;
  chain[0].linearRgb = false;
  // The shadow of the square at 5..9 lies at 11..15. Its centre (13, 13) is three pixels from the
  // nearest empty one, so a deviation of 0.5 leaves it at full strength.
  chain[0].dx = 6;
  chain[0].dy = 6;
  chain[0].deviationX = chain[0].deviationY = 0.5f;
  chain[0].color = {0, 0, 255, 255};
  chain[0].subregion = {0, 0, 20, 20};
  FilterImage out;
  FilterBudget budget = kPlenty;
  ASSERT_TRUE(RunFilter(source, chain, budget, out));
  EXPECT_EQ(At(out, 7, 7), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(At(out, 13, 13), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(At(out, 2, 2)[3], 0);

  chain.push_back(chain[0]);
  chain[1].kind = PrimitiveKind::GaussianBlur;
  chain[1].deviationX = chain[1].deviationY = 30;
  FilterBudget tight = {kPlenty.remaining - budget.remaining};  // enough for the first only
  // Saved because RunFilter draws `tight` down. The drop shadow uses up all of it and the blur is
  // then refused; a nonzero start shows that the shadow was charged at all.
  const uint64_t before = tight.remaining;
  EXPECT_FALSE(RunFilter(source, chain, tight, out));
  EXPECT_EQ(tight.remaining, 0u);
  EXPECT_GT(before, 0u);
}

}  // namespace
