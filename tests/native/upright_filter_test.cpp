// A filter works in the filtered element's user space: under a rotation
// its blur runs along the element's own axes, not the screen's, and the
// filtered picture is turned into place.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <cstdint>
#include <string>

namespace {

// The green channel at (x, y) of the drawing at 100 x 100 on white.
int GreenAt(const lunasvg::Bitmap& bitmap, int x, int y) {
  return bitmap.data()[y * bitmap.stride() + x * 4 + 1];  // BGRA
}

TEST(UprightFilter, ABlurAlongXFollowsTheElementsTurnedAxis) {
  // A black square from 30 to 70, blurred along its own x only, turned a
  // quarter: its own x runs down the screen, so its top and bottom edges
  // are soft and its left and right edges stay hard.
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
      "<filter id='f' x='-1' y='-1' width='3' height='3'>"
      "<feGaussianBlur stdDeviation='6 0'/></filter>"
      "<rect x='30' y='30' width='40' height='40' filter='url(#f)' "
      "transform='rotate(90 50 50)'/></svg>";
  auto document = lunasvg::Document::loadFromData(svg);
  ASSERT_TRUE(document);
  lunasvg::Bitmap bitmap = document->renderToBitmap(100, 100, 0xffffffff);
  // 4 above the top edge, in the middle of it: some of the blurred black.
  EXPECT_LT(GreenAt(bitmap, 50, 26), 235);
  EXPECT_GT(GreenAt(bitmap, 50, 26), 60);
  // 4 left of the left edge: nothing; 4 inside it: black.
  EXPECT_EQ(GreenAt(bitmap, 26, 50), 255);
  EXPECT_LE(GreenAt(bitmap, 34, 50), 5);
}

}  // namespace
