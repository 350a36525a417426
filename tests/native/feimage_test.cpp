// feImage naming an element of the document, through the library on whole
// drawings: the element drawn at the subregion's corner, and a filter that
// would draw itself left unapplied, as Chromium and resvg place and refuse
// them.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <cstdint>
#include <string>

namespace {

// The pixel at (x, y) of the drawing at 100 x 100 on white, as 0xRRGGBB.
uint32_t PixelAt(const std::string& svg, int x, int y) {
  auto document = lunasvg::Document::loadFromData(svg);
  if (!document) return 0;
  lunasvg::Bitmap bitmap = document->renderToBitmap(100, 100, 0xffffffff);
  const uint8_t* p = bitmap.data() + y * bitmap.stride() + x * 4;  // BGRA
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kRed = 0xff0000;
constexpr uint32_t kWhite = 0xffffff;

std::string Drawing(const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
         " viewBox='0 0 100 100'>" +
         body + "</svg>";
}

TEST(FeImage, DrawsTheElementItNamesAtTheSubregionsCorner) {
  // The filter region is the box (20, 20, 60, 60); the green square at
  // (0, 0, 20, 20) lands at the region's corner, replacing the red box.
  const std::string svg = Drawing(
      "<filter id='f' x='0' y='0' width='1' height='1'><feImage xlink:href='#square'/></filter>"
      "<defs><rect id='square' width='20' height='20' fill='green'/></defs>"
      "<rect x='20' y='20' width='60' height='60' fill='red' filter='url(#f)'/>");
  EXPECT_EQ(PixelAt(svg, 30, 30), kGreen);
  EXPECT_EQ(PixelAt(svg, 10, 10), kWhite);  // not at the square's own place
  EXPECT_EQ(PixelAt(svg, 60, 60), kWhite);  // the rest of the region is transparent
}

TEST(FeImage, AFilterThatWouldDrawItselfIsNotApplied) {
  // The element's own filter names it: drawn unfiltered.
  const std::string self = Drawing(
      "<filter id='f'><feImage xlink:href='#box'/></filter>"
      "<rect id='box' x='20' y='20' width='60' height='60' fill='red' filter='url(#f)'/>");
  EXPECT_EQ(PixelAt(self, 50, 50), kRed);
  // The named element has the same filter, which would name it again: it
  // is drawn unfiltered inside the outer filter's picture.
  const std::string loop = Drawing(
      "<filter id='f' x='0' y='0' width='1' height='1'><feImage xlink:href='#inner'/></filter>"
      "<defs><rect id='inner' width='20' height='20' fill='green' filter='url(#f)'/></defs>"
      "<rect x='20' y='20' width='60' height='60' fill='red' filter='url(#f)'/>");
  EXPECT_EQ(PixelAt(loop, 30, 30), kGreen);
  // A feImage with nothing it can draw is transparent.
  const std::string nothing = Drawing(
      "<filter id='f'><feImage xlink:href='picture.png'/></filter>"
      "<rect x='20' y='20' width='60' height='60' fill='red' filter='url(#f)'/>");
  EXPECT_EQ(PixelAt(nothing, 50, 50), kWhite);
}

}  // namespace
