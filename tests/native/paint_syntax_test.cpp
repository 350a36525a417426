// Paint as browsers read and draw it: rgb() between commas or spaces,
// percentages and numbers not mixed between commas, a url() whose fallback
// is not one colour refused as a whole (the fill then is the default,
// black), href over xlink:href, a radial gradient's focal and negative
// radii, the fallback of a server in a box without area, inherit on
// colours that are not inherited, pattern tiles sampled between their
// pixels, and the CSS marker shorthand. Each drawing is drawn over white.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <cstdint>
#include <string>

namespace {

// The pixel at (x, y) of a drawing of 20 x 20 on white, as 0xRRGGBB.
uint32_t PixelAt(const std::string& svg, int x, int y) {
  auto document = lunasvg::Document::loadFromData(svg);
  if (!document) return 0xdead;
  lunasvg::Bitmap bitmap = document->renderToBitmap(20, 20, 0xffffffff);
  const uint8_t* p = bitmap.data() + y * bitmap.stride() + x * 4;  // BGRA
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// The centre pixel of a rect filled with `fill`, on white, as 0xRRGGBB.
uint32_t Filled(const std::string& fill) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
      "<linearGradient id='g'><stop offset='0' stop-color='blue'/>"
      "<stop offset='1' stop-color='blue'/></linearGradient>"
      "<rect width='20' height='20' fill='" + fill + "'/></svg>";
  return PixelAt(svg, 10, 10);
}

TEST(PaintSyntax, ColoursAndFallbacksReadAsBrowsersReadThem) {
  const struct {
    const char* fill;
    uint32_t centre;
  } cases[] = {
      {"rgb(0, 128, 0)", 0x008000},
      {"rgb(0 128 0)", 0x008000},
      {"rgb(0% 50% 0% / 0.5)", 0x7fbf7f},
      {"rgba(0, 128, 0, 50%)", 0x7fbf7f},
      {"rgb(0%, 50%, 0%)", 0x008000},
      {"rgba(0, 50%, 0, 0.5)", 0x000000},  // numbers and percentages mixed
      {"rgb(0, 128 0)", 0x000000},         // a comma, then none
      {"url(#g) green", 0x0000ff},
      {"url(#missing) green", 0x008000},
      {"url(#g) green icc-color(cmyk, 0.1, 0.5, 0.8, 0)", 0x000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Filled(c.fill), c.centre) << c.fill;
  }
}

// The grey at (x, y) of a 100 x 100 square filled with a radial gradient
// from black at the focal circle (radius fr) to white at r = 0.5.
int GreyOfFocalGradient(const char* fr, int x, int y) {
  const std::string svg = std::string(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
      "<radialGradient id='g' fr='") + fr + "'><stop offset='0' stop-color='black'/>"
      "<stop offset='1' stop-color='white'/></radialGradient>"
      "<rect width='100' height='100' fill='url(#g)'/></svg>";
  auto document = lunasvg::Document::loadFromData(svg);
  if (!document) return -1;
  lunasvg::Bitmap bitmap = document->renderToBitmap(100, 100, 0xffffffff);
  return bitmap.data()[y * bitmap.stride() + x * 4];
}

TEST(PaintSyntax, TheFocalCircleHasItsRadius) {
  // 15 from the centre, inside a focal circle of 20: still the first stop
  // (without it, 0.3 of the way: 77).
  EXPECT_LE(GreyOfFocalGradient("0.2", 65, 50), 2);
  // Halfway between the focal circle and the end circle: mid grey.
  EXPECT_NEAR(GreyOfFocalGradient("0.2", 85, 50), 128, 8);
  // A focal circle of 70 around an end circle of 50: the centre is past
  // the end (white), a corner (at 67.9) nearly at the focal circle (dark),
  // not left unpainted.
  EXPECT_GE(GreyOfFocalGradient("0.7", 50, 50), 253);
  EXPECT_LE(GreyOfFocalGradient("0.7", 2, 2), 40);
}

TEST(PaintSyntax, HrefWinsOverXlinkHrefInEitherOrder) {
  for (const char* gradient :
       {"<linearGradient id='g' href='#green' xlink:href='#red'/>",
        "<linearGradient id='g' xlink:href='#red' href='#green'/>"}) {
    const std::string svg =
        std::string("<svg xmlns='http://www.w3.org/2000/svg' "
                    "xmlns:xlink='http://www.w3.org/1999/xlink' viewBox='0 0 20 20'>"
                    "<linearGradient id='red'><stop stop-color='red'/></linearGradient>"
                    "<linearGradient id='green'><stop stop-color='green'/></linearGradient>") +
        gradient + "<rect width='20' height='20' fill='url(#g)'/></svg>";
    EXPECT_EQ(PixelAt(svg, 10, 10), 0x008000u) << gradient;
  }
}

// A horizontal line's box has no height: a server in bounding-box units
// cannot be laid out in it, and its fallback paints instead.
TEST(PaintSyntax, AServerInAFlatBoxGivesWayToTheFallback) {
  const struct {
    const char* stroke;
    uint32_t centre;
  } cases[] = {
      {"url(#g) green", 0x008000},
      {"url(#p) green", 0x008000},
      {"url(#g)", 0xffffff},
      {"url(#u) green", 0xff0000},  // user-space units: drawn
  };
  for (const auto& c : cases) {
    const std::string svg =
        std::string("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
                    "<linearGradient id='g'><stop stop-color='red'/></linearGradient>"
                    "<linearGradient id='u' gradientUnits='userSpaceOnUse'>"
                    "<stop stop-color='red'/></linearGradient>"
                    "<pattern id='p' width='1' height='1'><rect width='9' height='9' "
                    "fill='red'/></pattern><line x1='0' y1='10' x2='20' y2='10' "
                    "stroke-width='4' stroke='") +
        c.stroke + "'/></svg>";
    EXPECT_EQ(PixelAt(svg, 10, 10), c.centre) << c.stroke;
  }
}

// flood-color and stop-color are not inherited, but inherit takes the
// parent's value (green) rather than the initial one (black).
TEST(PaintSyntax, InheritTakesTheParentsColourOfPropertiesNotInherited) {
  for (const char* body :
       {"<filter id='f' flood-color='green'><feFlood flood-color='inherit'/></filter>"
        "<rect width='20' height='20' filter='url(#f)'/>",
        "<linearGradient id='g' stop-color='green'><stop stop-color='inherit'/>"
        "</linearGradient><rect width='20' height='20' fill='url(#g)'/>"}) {
    const std::string svg =
        std::string("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>") + body +
        "</svg>";
    EXPECT_EQ(PixelAt(svg, 10, 10), 0x008000u) << body;
  }
}

// A tile placed half a pixel in: the edge of its content falls between two
// device pixels, which takes half of each, not either one whole.
TEST(PaintSyntax, ATileAtAFractionOfAPixelIsSampledBetweenItsPixels) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
      "<pattern id='p' patternUnits='userSpaceOnUse' x='0.5' width='10' height='10'>"
      "<rect width='5' height='10'/></pattern>"
      "<rect width='20' height='20' fill='url(#p)'/></svg>";
  auto document = lunasvg::Document::loadFromData(svg);
  ASSERT_TRUE(document);
  lunasvg::Bitmap bitmap = document->renderToBitmap(20, 20, 0xffffffff);
  const uint8_t* row = bitmap.data() + 10 * bitmap.stride();  // BGRA
  EXPECT_NEAR(row[0 * 4 + 1], 128, 40);  // the tile's edge, at 0.5
  EXPECT_LE(row[2 * 4 + 1], 5);          // inside the black half
  EXPECT_NEAR(row[5 * 4 + 1], 128, 40);  // its other edge, at 5.5
  EXPECT_GE(row[8 * 4 + 1], 250);        // inside the empty half
}

// The marker shorthand marks the start, middle and end vertices, in a
// style sheet or style attribute; as an attribute it is no property.
TEST(PaintSyntax, TheMarkerShorthandIsCssOnly) {
  const struct {
    const char* style;
    const char* attributes;
    uint32_t atVertices;
  } cases[] = {
      {"path { marker: url(#m) }", "", 0x008000},
      {"", "style='marker: url(#m)'", 0x008000},
      {"", "marker='url(#m)'", 0xffffff},
  };
  for (const auto& c : cases) {
    const std::string svg =
        std::string("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'><style>") +
        c.style +
        "</style><marker id='m' refX='2' refY='2' markerWidth='4' markerHeight='4' "
        "markerUnits='userSpaceOnUse'><rect width='4' height='4' fill='green'/></marker>"
        "<path d='M 3 3 L 10 3 L 17 3' stroke='none' " + c.attributes + "/></svg>";
    auto document = lunasvg::Document::loadFromData(svg);
    ASSERT_TRUE(document);
    lunasvg::Bitmap bitmap = document->renderToBitmap(20, 20, 0xffffffff);
    for (int x : {3, 10, 16}) {
      const uint8_t* p = bitmap.data() + 3 * bitmap.stride() + x * 4;  // BGRA
      EXPECT_EQ(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0], c.atVertices)
          << c.style << c.attributes << " at " << x;
    }
  }
}

TEST(PaintSyntax, ANegativeRadiusPaintsTheLastStop) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
      "<radialGradient id='g' r='-1'><stop offset='0' stop-color='black'/>"
      "<stop offset='1' stop-color='green'/></radialGradient>"
      "<rect width='20' height='20' fill='url(#g)'/></svg>";
  auto document = lunasvg::Document::loadFromData(svg);
  ASSERT_TRUE(document);
  lunasvg::Bitmap bitmap = document->renderToBitmap(20, 20, 0xffffffff);
  for (int x : {0, 10}) {
    const uint8_t* p = bitmap.data() + 10 * bitmap.stride() + x * 4;  // BGRA
    EXPECT_EQ(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0], 0x008000u) << x;
  }
}

}  // namespace
