// context-fill and context-stroke through the library on whole drawings:
// the paints of the <use> that draws an element, or of the shape a marker
// is on, and none where there is no context element. A gradient taken so
// spans the context element's box, in its user space.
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

std::string Drawing(const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
         " viewBox='0 0 100 100'>" +
         body + "</svg>";
}

TEST(ContextPaint, IsThePaintOfTheContextElement) {
  const struct {
    const char* name;
    std::string svg;
    int x, y;
    uint32_t pixel;
  } cases[] = {
      {"a <use>'s fill",
       Drawing("<defs><rect id='r' width='100' height='100' fill='context-fill'/></defs>"
               "<use xlink:href='#r' fill='#008000'/>"),
       50, 50, 0x008000},
      {"a <use>'s stroke as a fill, through a nested <use>",
       Drawing("<defs><rect id='r' width='100' height='100' fill='context-stroke'/></defs>"
               "<use id='inner' xlink:href='#r' stroke='#0000ff'/>"
               "<use xlink:href='#inner' x='0' stroke='#ff0000'/>"),
       50, 50, 0x0000ff},
      {"the stroke of the shape a marker is on",
       Drawing("<marker id='m' markerWidth='40' markerHeight='40' markerUnits='userSpaceOnUse'>"
               "<rect width='40' height='40' fill='context-stroke'/></marker>"
               "<path d='M 30 30 L 90 90' stroke='#008000' marker-start='url(#m)'/>"),
       50, 50, 0x008000},
      {"none without a context element",
       Drawing("<rect width='100' height='100' fill='context-fill' stroke='context-stroke'/>"),
       50, 50, 0xffffff},
  };
  for (const auto& c : cases) EXPECT_EQ(PixelAt(c.svg, c.x, c.y), c.pixel) << c.name;
}

TEST(ContextPaint, AGradientSpansTheContextElementsBox) {
  // Two squares side by side under one <use>, each filled with the use's
  // left-to-right gradient from black to white: the left square is dark at
  // its right edge, the right square light at its left edge, as one
  // gradient across both would be (each square's own box would start each
  // from black).
  const std::string svg = Drawing(
      "<linearGradient id='g'><stop offset='0' stop-color='black'/>"
      "<stop offset='1' stop-color='white'/></linearGradient>"
      "<defs><g id='pair'><rect width='50' height='100' fill='context-fill'/>"
      "<rect x='50' width='50' height='100' fill='context-fill' transform='rotate(0)'/></g></defs>"
      "<use xlink:href='#pair' fill='url(#g)'/>");
  const uint32_t left = PixelAt(svg, 45, 50) & 0xff;
  const uint32_t right = PixelAt(svg, 55, 50) & 0xff;
  EXPECT_NEAR(int(left), 115, 8);
  EXPECT_NEAR(int(right), 140, 8);
}

}  // namespace
