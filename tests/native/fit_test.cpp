#include "raster/fit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct FitCase {
  float documentWidth, documentHeight;
  int32_t boxWidth, boxHeight;
  int32_t width, height;
};

TEST(FitIntoBox, Table) {
  const FitCase cases[] = {
      {100, 30, 50, 50, 50, 15},             // scale 0.5
      {100, 30, 20000, 20000, 8192, 2457},   // box capped to 8192 first
      {30, 100, 20000, 100000, 2457, 8192},  // cap applies per side
      {1000, 1, 100, 100, 100, 0},           // thin: height truncates to 0
      {200, 100, 96, 96, 96, 48},
      {100, 100, 0, 50, 0, 0},               // zero box in one direction
      {100, 100, 50, 0, 0, 0},
      {100, 100, -10, 50, -10, -10},         // negative box
      {100, 100, 300, 200, 200, 200},        // height limits
      {3, 3, 10, 10, 10, 10},                // (10/3) * 3 rounds to 10 in single precision (9 in double)
      {7, 3, 10, 10, 10, 4},                 // 4.2857 truncated
  };
  for (const FitCase& c : cases) {
    const FittedSize fitted = FitIntoBox(c.documentWidth, c.documentHeight, c.boxWidth, c.boxHeight);
    EXPECT_EQ(fitted.width, c.width) << c.documentWidth << "x" << c.documentHeight << " in "
                                     << c.boxWidth << "x" << c.boxHeight;
    EXPECT_EQ(fitted.height, c.height) << c.documentWidth << "x" << c.documentHeight << " in "
                                       << c.boxWidth << "x" << c.boxHeight;
  }
}

// Over fits of many shapes, meet and centred: one scale, the smaller of the
// raster's ratios, so that the drawing reaches no further than the raster
// on either axis (nothing is cut); it fills the axis that sets the scale
// from its first pixel, and leaves the room on the other equally on both
// sides.
TEST(PlaceInRaster, MeetIsOneScaleThatCutsNothingCentred) {
  int32_t unequal = 0;
  for (int32_t documentWidth = 1; documentWidth <= 400; documentWidth += 3) {
    for (const int32_t documentHeight : {1, 3, 7, 100, 199, 300, 333, 1000}) {
      for (const int32_t box : {10, 96, 256, 301, 1024}) {
        SCOPED_TRACE(testing::Message() << documentWidth << "x" << documentHeight << " into "
                                        << box);
        const float w = float(documentWidth), h = float(documentHeight);
        const FittedSize fitted = FitIntoBox(w, h, box, box);
        if (fitted.width < 1 || fitted.height < 1) continue;
        const Placement place = PlaceInRaster(w, h, fitted.width, fitted.height, kMeetCentred);
        const double across = double(fitted.width) / documentWidth;
        const double down = double(fitted.height) / documentHeight;
        unequal += float(across) != float(down);
        ASSERT_EQ(place.scaleX, place.scaleY);
        ASSERT_NEAR(place.scaleX, std::min(across, down), 1e-6 * std::min(across, down));
        const double right = fitted.width - place.x - double(place.scaleX) * w;
        const double bottom = fitted.height - place.y - double(place.scaleY) * h;
        ASSERT_GE(place.x, 0.0f);
        ASSERT_GE(place.y, 0.0f);
        ASSERT_NEAR(right, place.x, 1e-3);
        ASSERT_NEAR(bottom, place.y, 1e-3);
        ASSERT_TRUE(place.x == 0.0f || place.y == 0.0f);
      }
    }
  }
  EXPECT_GT(unequal, 100) << "most fits truncate, so their ratios differ";
}

// A 300 x 199 drawing fitted into 256 comes out 256 x 169 (169.8 truncated):
// each rule places it as a browser places a viewBox of that shape in an
// image of that size.
TEST(PlaceInRaster, EachRuleAsABrowserPlacesAViewBox) {
  const float across = 256.0f / 300, down = 169.0f / 199;
  const float room = 256 - down * 300;  // 1.23 pixels across
  const float overflow = 169 - across * 199;  // -0.81 pixels down
  const struct {
    const char* name;
    AspectRule rule;
    Placement place;
  } cases[] = {
      {"meet, centred", kMeetCentred, {down, down, room / 2, 0}},
      {"xMinYMid meet", {false, 0, 0.5f, false}, {down, down, 0, 0}},
      {"xMaxYMax meet", {false, 1, 1, false}, {down, down, room, 0}},
      {"xMidYMid slice", {false, 0.5f, 0.5f, true}, {across, across, 0, overflow / 2}},
      {"xMinYMax slice", {false, 0, 1, true}, {across, across, 0, overflow}},
      {"none, or no viewBox", {true, 0, 0, false}, {across, down, 0, 0}},
  };
  const FittedSize fitted = FitIntoBox(300, 199, 256, 256);
  ASSERT_EQ(fitted.width, 256);
  ASSERT_EQ(fitted.height, 169);
  for (const auto& c : cases) {
    const Placement place = PlaceInRaster(300, 199, 256, 169, c.rule);
    EXPECT_FLOAT_EQ(place.scaleX, c.place.scaleX) << c.name;
    EXPECT_FLOAT_EQ(place.scaleY, c.place.scaleY) << c.name;
    EXPECT_NEAR(place.x, c.place.x, 1e-4) << c.name;
    EXPECT_NEAR(place.y, c.place.y, 1e-4) << c.name;
  }
}

}  // namespace
