// The report's judges on small pictures drawn here, with what they must call
// the same (shifted edges, anti-aliasing, a stray pixel) and different (a
// missing line in either picture, a missing shape, a colour shift).
#include "tools/fidelity/judge.h"

#include <gtest/gtest.h>

namespace {

// Grey fills all three channels, so a gap between two flat pictures is the same in each channel.
RgbImage Flat(int32_t width, int32_t height, uint8_t grey) {
  return {width, height, std::vector<uint8_t>(size_t(width) * height * 3, grey)};
}

void Set(RgbImage& image, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* pixel = &image.rgb[(size_t(y) * image.width + x) * 3];
  pixel[0] = r;
  pixel[1] = g;
  pixel[2] = b;
}

// Right and bottom are exclusive: 30, 10, 31, 30 fills one column, 20 pixels high.
void Fill(RgbImage& image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t grey) {
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) Set(image, x, y, grey, grey, grey);
  }
}

bool Passes(double share) { return share >= kPassingShare; }

struct NearCase {
  const char* what;
  RgbImage a, b;
  bool same;
};

std::vector<NearCase> NearCases() {
  std::vector<NearCase> cases;
  const RgbImage white = Flat(40, 40, 255);
  RgbImage square = white, shifted = white;
  Fill(square, 10, 10, 30, 30, 0);
  // Moved diagonally by one pixel, the furthest the 3 x 3 colour search reaches.
  Fill(shifted, 11, 9, 31, 29, 0);
  cases.push_back({"identical", square, square, true});
  cases.push_back({"a square one pixel right and up", square, shifted, true});
  // Edges anti-aliased differently: a half-covered column of 128 and 100.
  RgbImage softA = square, softB = square;
  // The gap of 28 exceeds the colour limit of 24, so the means decide: three column pixels give a
  // sum gap of 84, under 9 * 12 = 108.
  Fill(softA, 30, 10, 31, 30, 128);
  Fill(softB, 30, 10, 31, 30, 100);
  cases.push_back({"anti-aliasing 28 levels apart", softA, softB, true});
  RgbImage stray = square;
  // No neighbour comes near 155, but the sum gap of 100 stays under 108, so the pixel is not bad.
  Set(stray, 3, 3, 155, 155, 155);
  cases.push_back({"one pixel off by 100 in a flat area", square, stray, true});
  // The means differ by 20, more than 12, yet each colour is matched within 24, and a pixel must
  // fail both tests to be bad.
  RgbImage tinted = Flat(40, 40, 235);
  cases.push_back({"every pixel 20 levels darker", white, tinted, true});
  RgbImage hairline = white;
  // 36 black pixels of 1,600 are bad, a share of 0.9775.
  Fill(hairline, 2, 20, 38, 21, 0);
  cases.push_back({"a line in the first picture only", hairline, white, false});
  cases.push_back({"a line in the second picture only", white, hairline, false});
  cases.push_back({"a square in one picture only", square, white, false});
  RgbImage red = white;
  for (int32_t y = 10; y < 30; ++y) {
    // Only red differs, by 40, so this fails if the judge averages the channels. All 400 pixels of
    // the square are bad, even at its corners, where four pixels give a sum gap of 160.
    for (int32_t x = 10; x < 30; ++x) Set(red, x, y, 40, 0, 0);
  }
  cases.push_back({"one channel of a square 40 levels off", square, red, false});
  cases.push_back({"every pixel 30 levels darker", white, Flat(40, 40, 225), false});
  return cases;
}

TEST(NearJudge, SameAndDifferent) {
  for (const NearCase& c : NearCases()) {
    EXPECT_EQ(Passes(NearShare(c.a, c.b)), c.same) << c.what << ": " << NearShare(c.a, c.b);
    // Exact equality holds because swapping the pictures only swaps the two searches, leaving the
    // count of bad pixels the same.
    EXPECT_EQ(NearShare(c.a, c.b), NearShare(c.b, c.a)) << c.what << " (the judge is symmetric)";
  }
}

// Isolated black dots on white are one bad pixel each (their neighbours find
// white in the other picture): 100 of 10,000 pixels is the most that passes.
TEST(NearJudge, AtMostOnePercentBad) {
  const RgbImage white = Flat(100, 100, 255);
  for (int dots : {99, 100, 101, 150}) {
    RgbImage dotted = white;
    // A spacing of 3 keeps every 3 x 3 neighbourhood to at most one dot, so no white pixel loses
    // its match and the bad pixels equal the dots.
    for (int i = 0; i < dots; ++i) Set(dotted, (i % 33) * 3, (i / 33) * 3, 0, 0, 0);
    EXPECT_DOUBLE_EQ(NearShare(white, dotted), 1.0 - dots / 10000.0) << dots;
    EXPECT_EQ(Passes(NearShare(white, dotted)), dots <= 100) << dots;
  }
}

TEST(NearJudge, PicturesOfAnotherSizeShareNothing) {
  EXPECT_EQ(NearShare(Flat(10, 10, 255), Flat(10, 11, 255)), 0);
  // The sizes agree here, so this reaches the guard for zero pixels instead of the size check.
  EXPECT_EQ(NearShare(Flat(0, 0, 255), Flat(0, 0, 255)), 0);
}

TEST(WithinJudge, TenLevelsOnNinetyNinePercent) {
  RgbImage near = Flat(10, 10, 100), far = Flat(10, 10, 100);
  Fill(near, 0, 0, 10, 10, 110);
  EXPECT_EQ(WithinShare(Flat(10, 10, 100), near), 1.0);
  // One pixel of 100 is 11 levels off, just past the limit, which gives exactly 0.99.
  Fill(far, 0, 0, 1, 1, 111);
  EXPECT_DOUBLE_EQ(WithinShare(Flat(10, 10, 100), far), 0.99);
  // A second pixel is 11 levels too dark, where the first was too bright; the share drops to 0.98.
  Fill(far, 1, 0, 2, 1, 89);
  EXPECT_FALSE(Passes(WithinShare(Flat(10, 10, 100), far)));
}

TEST(Pictures, OnWhiteAndTopLeft) {
  // Black at alpha 128 becomes 255 * 127 / 255 = 127; at alpha 0 the stored 200, 100, 0 must
  // vanish into white.
  RgbaImage half{2, 1, {0, 0, 0, 128, 200, 100, 0, 0}};
  const RgbImage white = OnWhite(half);
  EXPECT_EQ(white.rgb, (std::vector<uint8_t>{127, 127, 127, 255, 255, 255}));
  RgbImage window = Flat(5, 4, 255);
  Set(window, 1, 1, 1, 2, 3);
  // Lies right of the cut in the top row: copying four pixels in a run, without stepping by the
  // window's width, would bring it in.
  Set(window, 3, 0, 0, 0, 0);
  const RgbImage cut = TopLeft(window, 2, 2);
  EXPECT_EQ(cut.rgb, (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 255, 255, 255, 1, 2, 3}));
  EXPECT_EQ(TopLeft(window, 6, 2).width, 5) << "a smaller window is left as it is";
}

}  // namespace
