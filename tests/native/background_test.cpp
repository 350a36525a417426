// Background choices without a window: the cycle, the backdrops at several
// DPIs, and the names kept in the settings file.
#include "viewer/background.h"

#include <gtest/gtest.h>

namespace {

// Pins down the viewer's background choices through their plain functions, with no window or
// settings file involved. Stepping from White visits the other two backgrounds and returns. Each
// background and DPI gives two greys and a square size, and each background has a name that reads
// back to it.
TEST(NextBackground, WhiteCheckerboardDarkAndRound) {
  EXPECT_EQ(NextBackground(ViewerBackground::White), ViewerBackground::Checkerboard);
  EXPECT_EQ(NextBackground(ViewerBackground::Checkerboard), ViewerBackground::Dark);
  EXPECT_EQ(NextBackground(ViewerBackground::Dark), ViewerBackground::White);
}

// The square grows in proportion to the DPI from 8 pixels at 96: 8 * 144 / 96 = 12, and 16 at 192.
// The plain backgrounds keep square 0 and equal greys.
TEST(BackdropFor, CheckerSquaresScaleWithTheDpi) {
  const struct {
    ViewerBackground background;
    int32_t dpi;
    Backdrop want;
  } cases[] = {
      {ViewerBackground::White, 96, {255, 255, 0}},
      {ViewerBackground::White, 192, {255, 255, 0}},
      {ViewerBackground::Checkerboard, 96, {255, 0xCC, 8}},
      {ViewerBackground::Checkerboard, 144, {255, 0xCC, 12}},
      {ViewerBackground::Checkerboard, 192, {255, 0xCC, 16}},
      {ViewerBackground::Dark, 96, {0x40, 0x40, 0}},
  };
  for (const auto& c : cases) {
    const Backdrop got = BackdropFor(c.background, c.dpi);
    EXPECT_EQ(got.light, c.want.light) << int(c.background) << " at " << c.dpi;
    EXPECT_EQ(got.dark, c.want.dark) << int(c.background) << " at " << c.dpi;
    EXPECT_EQ(got.square, c.want.square) << int(c.background) << " at " << c.dpi;
  }
}

TEST(BackgroundNamed, NamesRoundTripAndAnythingElseIsWhite) {
  for (const ViewerBackground background :
       {ViewerBackground::White, ViewerBackground::Checkerboard, ViewerBackground::Dark}) {
    EXPECT_EQ(BackgroundNamed(BackgroundName(background)), background);
  }
  // The round trip would hold for any spelling, so the literal fixes the one that is stored.
  EXPECT_STREQ(BackgroundName(ViewerBackground::Checkerboard), "checkerboard");
  // Matching is exact: a trailing space is enough to miss, and a number is not taken as an index.
  for (const char* unknown : {"", "Dark", "black", "1", "checkerboard "}) {
    EXPECT_EQ(BackgroundNamed(unknown), ViewerBackground::White) << '"' << unknown << '"';
  }
}

}  // namespace
