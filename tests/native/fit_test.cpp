#include "raster/fit.h"

#include <gtest/gtest.h>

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

}  // namespace
