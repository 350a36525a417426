// Drawn as browsers draw them, read back from the plug-in's thumbnails:
// gradient stops of differing opacity interpolated as straight colours, and
// how attributes, style and shapes are read (hard gradient edges, ellipse
// radii in percent, where a circle's dashes start, CSS-only properties,
// style sheets of other types), the clip and mask of a filtered element,
// a viewport's clip only where its content reaches past it, curves filled
// to their true area, a <use> within what a <use> draws drawn once, and
// text: generic and missing families and what a family no font matches
// falls back to, the font shorthand, kerning; and a drawing placed in its
// whole-pixel thumbnail as a browser places it. The test
// prefix holds DejaVu Sans, Liberation and Noto fonts but none of the
// families Windows names for the generic ones.
#include <vector>

#include "drawing_fixture.h"

namespace {

TEST_F(Drawing, GradientStopsOfDifferingOpacityMixTheirStraightColours) {
  // Halfway from opaque red to transparent blue is purple at half alpha:
  // over white, rgb(191, 127, 191). Interpolated premultiplied it would be
  // rgb(255, 127, 127), a paler red. Each gradient's midpoints fall on the
  // centres of the pixels named: the reflected and repeated ones span a
  // fifth of the width, so their midpoint comes again, reflected on 30.
  const std::string stops =
      "<stop offset='0' stop-color='#ff0000'/>"
      "<stop offset='1' stop-color='#0000ff' stop-opacity='0'/>";
  struct Case { const char* element; const char* attributes; std::vector<int> middles; };
  for (const Case& c : {
           Case{"linearGradient", "x1='0.5' x2='100.5'", {50}},
           Case{"radialGradient", "cx='0.5' cy='10.5' r='100'", {50}},
           Case{"linearGradient", "x1='0.5' x2='20.5' spreadMethod='reflect'", {10, 30, 50}},
           Case{"linearGradient", "x1='0.5' x2='20.5' spreadMethod='repeat'", {10, 30, 50}},
       }) {
    const std::string gradient = std::string("<") + c.element + " id='g' " + c.attributes +
                                 " gradientUnits='userSpaceOnUse'>" + stops + "</" + c.element +
                                 ">";
    const Picture faded =
        Thumbnail(Svg(101, 21, gradient + "<rect width='101' height='21' fill='url(#g)'/>"), 101, 21);
    ASSERT_EQ(faded.width, 101) << c.attributes;
    for (const int x : c.middles) {
      const uint32_t middle = faded.At(x, 10);
      EXPECT_NEAR(Red(middle), 191, 1) << c.attributes << " at " << x;
      EXPECT_NEAR(Green(middle), 127, 1) << c.attributes << " at " << x;
      EXPECT_NEAR(Blue(middle), 191, 1) << c.attributes << " at " << x;
    }
  }
}

TEST_F(Drawing, AFadeWhoseColourIsHeldKeepsItsHue) {
  // Blue from opaque to transparent, and the same fade with the element's
  // opacity on top: every pixel is blue over white, red and green equal and
  // rising from left to right, blue full.
  for (const char* opacity : {"1", "0.5"}) {
    const Picture faded = Thumbnail(
        Svg(100, 20,
            "<linearGradient id='g'><stop offset='0' stop-color='#0000ff'/>"
            "<stop offset='1' stop-color='#0000ff' stop-opacity='0'/></linearGradient>"
            "<rect width='100' height='20' fill='url(#g)' opacity='" + std::string(opacity) +
                "'/>"),
        100, 20);
    ASSERT_EQ(faded.width, 100) << opacity;
    int previous = -1;
    for (int x = 0; x < 100; x += 3) {
      const uint32_t pixel = faded.At(x, 10);
      EXPECT_EQ(Red(pixel), Green(pixel)) << opacity << " at " << x;
      EXPECT_EQ(Blue(pixel), 255) << opacity << " at " << x;
      EXPECT_GE(Red(pixel), previous) << opacity << " at " << x;
      previous = Red(pixel);
    }
    const int lightest = std::string(opacity) == "1" ? 127 : 191;
    EXPECT_NEAR(Red(faded.At(50, 10)), lightest, 2) << opacity;
  }
}

TEST_F(Drawing, AttributesStyleAndShapesAreReadAsBrowsersReadThem) {
  // Each drawing is 200 x 100; one pixel shows whether it was read right.
  struct Case { const char* what; const char* body; int x, y; uint32_t want; };
  const char* hardEdge =
      "<linearGradient id='g'><stop offset='0' stop-color='#ff0000'/>"
      "<stop offset='0.5' stop-color='#ff0000'/><stop offset='0.5' stop-color='#0000ff'/>"
      "<stop offset='1' stop-color='#0000ff'/></linearGradient>"
      "<rect width='200' height='100' fill='url(#g)'/>";
  // rx is 40 % of the width (80), ry 20 % of the height (20).
  const char* ellipse = "<ellipse cx='50%' cy='50%' rx='40%' ry='20%' fill='#0000ff'/>";
  // One dash of 20 at the start of the circle: from its rightmost point down.
  const char* dash =
      "<circle cx='100' cy='50' r='40' fill='none' stroke='#0000ff' stroke-width='6' "
      "stroke-dasharray='20 1000'/>";
  const char* multiply =
      "<rect width='200' height='100' fill='#ff0000'/>"
      "<g isolation='isolate'><rect width='200' height='100' fill='#808080' "
      "style='mix-blend-mode:multiply'/></g>";
  for (const Case& c : {
           Case{"before a hard edge", hardEdge, 75, 50, 0xFF0000},
           Case{"after a hard edge", hardEdge, 125, 50, 0x0000FF},
           Case{"ellipse within rx", ellipse, 170, 50, 0x0000FF},
           Case{"ellipse beyond ry", ellipse, 100, 75, kWhite},
           Case{"dash below the right", dash, 139, 60, 0x0000FF},
           Case{"no dash at the top", dash, 100, 10, kWhite},
           Case{"transform in style",
                "<rect width='50' height='50' fill='#0000ff' transform='scale(0.1)' "
                "style='transform:scale(2)'/>",
                90, 90, 0x0000FF},
           Case{"isolation is no attribute", multiply, 100, 50, 0x800000},
           Case{"mix-blend-mode is no attribute",
                "<rect width='200' height='100' fill='#ff0000'/>"
                "<rect width='200' height='100' fill='#808080' mix-blend-mode='multiply'/>",
                100, 50, 0x808080},
           Case{"style sheet of another type",
                "<style type='text/plain'>rect { fill: #ff0000 }</style>"
                "<rect width='200' height='100' fill='#0000ff'/>",
                100, 50, 0x0000FF},
           Case{"style sheet typed in capitals",
                "<style type='TEXT/CSS'>rect { fill: #ff0000 }</style>"
                "<rect width='200' height='100' fill='#0000ff'/>",
                100, 50, 0xFF0000},
       }) {
    const Picture drawn = Thumbnail(Svg(200, 100, c.body), 200, 100);
    ASSERT_EQ(drawn.width, 200) << c.what;
    EXPECT_EQ(drawn.At(c.x, c.y), c.want) << c.what << std::hex << " got " << drawn.At(c.x, c.y);
  }
}

TEST_F(Drawing, GenericAndMissingFamiliesStillDrawText) {
  // Each font draws eight M's within the picture; a monospaced one draws
  // eight i's as wide. The font shorthand sets the size and family over
  // the huge bold font of the group around it.
  struct Case { const char* font; bool monospaced; };
  for (const Case& c : {Case{"font-family='sans-serif'", false}, Case{"font-family='serif'", false},
                        Case{"font-family='monospace'", true}, Case{"font-family='cursive'", false},
                        Case{"font-family='fantasy'", false}, Case{"font-family='system-ui'", false},
                        Case{"font-family='No Such Family'", false},
                        Case{"font-family='No Such Family, monospace'", true},
                        Case{"style='font: 30px Liberation Mono'", true}}) {
    const TextWidths text = IsAboveMs(std::string(c.font) + " font-size='30'",
                                      "<g style='font-size: 200px; font-weight: bold'>");
    ASSERT_GT(text.wide, 100) << c.font << " drew no text";
    EXPECT_LT(text.wide, 280) << c.font;
    EXPECT_TRUE(c.monospaced ? Monospaced(text) : Proportional(text)) << c.font;
  }
}

TEST_F(Drawing, AFamilyNoFontMatchesFallsBackAsBrowsersDo) {
  // Each list draws, pixel for pixel, as the family a browser takes for it:
  // the generic family it names, else the default serif; Helvetica as the
  // family made to its metrics. Cursive and fantasy have nothing installed
  // here, so they match nothing and the list goes on. Serif and sans-serif
  // must differ for the default to show.
  auto Drawn = [this](const std::string& family) {
    return Thumbnail(Svg(300, 60,
                         "<text x='10' y='45' font-size='36' font-family=\"" + family +
                             "\">Rag Quiz 0</text>"),
                     300, 60);
  };
  const Picture serif = Drawn("serif");
  ASSERT_EQ(serif.width, 300);
  ASSERT_GT(InkWidth(serif, 0, 60), 100) << "drew no text";
  ASSERT_NE(serif.rgb, Drawn("sans-serif").rgb);
  struct Case { const char* family; const char* as; };
  for (const Case& c : {Case{"NoSuch", "serif"}, Case{"'No Such', 'Nor This'", "serif"},
                        Case{"cursive", "serif"}, Case{"NoSuch, fantasy", "serif"},
                        Case{"'NoSuch', monospace", "monospace"},
                        Case{"NoSuch, cursive, monospace", "monospace"},
                        Case{"NoSuch, sans-serif, monospace", "sans-serif"},
                        Case{"NoSuch, Liberation Mono, serif", "Liberation Mono"},
                        Case{"Helvetica, serif", "Liberation Sans"}}) {
    const Picture drawn = Drawn(c.family);
    ASSERT_EQ(drawn.width, 300) << c.family;
    EXPECT_TRUE(drawn.rgb == Drawn(c.as).rgb) << c.family << " is not drawn as " << c.as;
  }
}

TEST_F(Drawing, AFilteredElementsClipAndMaskCoverWhatTheFilterSpread) {
  // A blurred square (30 to 70) spreads faintly to the filter region's
  // edges (10 and 90); clipped or masked to 20 to 80, nothing shows beyond
  // (17 would be a few levels below white), and the blur shows within.
  const std::string blurred =
      "<filter id='b' x='-50%' y='-50%' width='200%' height='200%'>"
      "<feGaussianBlur stdDeviation='6'/></filter>"
      "<clipPath id='c'><rect x='20' y='20' width='60' height='60'/></clipPath>"
      "<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='100' height='100'>"
      "<rect x='20' y='20' width='60' height='60' fill='white'/></mask>";
  for (const char* cut : {"clip-path='url(#c)'", "mask='url(#m)'"}) {
    const Picture drawn = Thumbnail(
        Svg(100, 100,
            blurred + "<rect x='30' y='30' width='40' height='40' fill='#0000ff' filter='url(#b)' " +
                cut + "/>"),
        100, 100);
    ASSERT_EQ(drawn.width, 100) << cut;
    for (const int x : {17, 83}) EXPECT_EQ(drawn.At(x, 50), kWhite) << cut << " at " << x;
    EXPECT_EQ(drawn.At(50, 17), kWhite) << cut;
    EXPECT_LT(Red(drawn.At(24, 50)), 250) << cut;
    EXPECT_EQ(Blue(drawn.At(50, 50)), 255) << cut;
  }
}

TEST_F(Drawing, AShapeDrawnUpToItsViewportKeepsItsEdges) {
  // Each square's left edge lies a quarter into pixel 20 (or 60): over
  // white, 191. The one inside its viewport was clipped there too, and came
  // out at the coverage squared (239). The one that overflows is still cut:
  // nothing left of 20.75 shows.
  const Picture drawn = Thumbnail(
      Svg(100, 100,
          "<symbol id='inside' viewBox='0 0 10 10'><rect width='10' height='10'/></symbol>"
          "<symbol id='over' viewBox='0 0 10 10'><rect x='-5' y='-5' width='20' height='20'/></symbol>"
          "<use href='#inside' x='20.75' y='20' width='10' height='10'/>"
          "<svg x='60.75' y='20' width='10' height='10' viewBox='0 0 10 10'>"
          "<rect width='10' height='10'/></svg>"
          "<use href='#over' x='20.75' y='60' width='10' height='10'/>"),
      100, 100);
  ASSERT_EQ(drawn.width, 100);
  for (const int x : {20, 60}) EXPECT_NEAR(Red(drawn.At(x, 25)), 191, 8) << "at " << x;
  EXPECT_NEAR(Red(drawn.At(20, 65)), 191, 8);
  EXPECT_EQ(drawn.At(19, 65), kWhite);
}

TEST_F(Drawing, ACircleCoversItsArea) {
  // Black on white, each pixel's ink is its share of the circle: summed, a
  // circle of radius 10 covers 100 pi (314.16) pixels. Filled as chords
  // up to an eighth of a pixel inside the curve, it came out nearly two
  // pixels short, its edge too light all round.
  const Picture drawn = Thumbnail(Svg(100, 100, "<circle cx='50' cy='50' r='10'/>"), 100, 100);
  ASSERT_EQ(drawn.width, 100);
  double ink = 0;
  for (int y = 35; y < 65; ++y) {
    for (int x = 35; x < 65; ++x) ink += (255 - Red(drawn.At(x, y))) / 255.0;
  }
  EXPECT_NEAR(ink, 314.16, 1.0);
}

TEST_F(Drawing, AUseInsideWhatAUseDrawsIsDrawnOnce) {
  // A half-transparent square reached through a <use> inside a group that
  // another <use> draws: once, its middle is half grey (128); drawn twice,
  // one copy over the other, it was 64.
  const Picture drawn = Thumbnail(
      Svg(100, 100,
          "<defs><rect id='square' width='40' height='40' fill-opacity='0.5'/>"
          "<g id='group'><use href='#square'/></g></defs>"
          "<use href='#group' x='30' y='30'/>"),
      100, 100);
  ASSERT_EQ(drawn.width, 100);
  EXPECT_NEAR(Red(drawn.At(50, 50)), 128, 2);
}

TEST_F(Drawing, TextIsKernedByTheFontsPairs) {
  // The same eight letters: alternating, A and V come closer seven times;
  // grouped, once. Unkerned, both lines are as wide (within a pixel).
  const std::string font = "font-family='Noto Sans' font-size='40'";
  const Picture text = Thumbnail(Svg(300, 100,
                                     "<text x='10' y='40' " + font + ">AVAVAVAV</text>"
                                     "<text x='10' y='90' " + font + ">AAAAVVVV</text>"),
                                 300, 100);
  ASSERT_EQ(text.width, 300);
  const int alternating = InkWidth(text, 0, 50);
  const int grouped = InkWidth(text, 50, 100);
  ASSERT_GT(grouped, 100) << "drew no text";
  EXPECT_GT(grouped - alternating, 4);
}

TEST_F(Drawing, AThumbnailOfTruncatedSizeKeepsTheViewBoxsShapeAndStretchesWithoutOne) {
  // 300 x 199 into 256 comes out 256 x 169 (169.8 truncated). With a
  // viewBox the drawing keeps one scale, 169 / 199, and is 254.77 pixels
  // wide, centred: its first and last columns are 39 % covered (over white,
  // red and green 156 of the blue). Without one it is stretched to the
  // whole width, as a browser stretches such an image.
  const std::string blue = "<rect width='300' height='199' fill='#0000ff'/>";
  const std::string withViewBox =
      "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='199' viewBox='0 0 300 199'>" +
      blue + "</svg>";
  const double room = (256 - 300 * 169.0 / 199) / 2;
  const Picture kept = Thumbnail(withViewBox, 256, 256);
  ASSERT_EQ(kept.width, 256);
  ASSERT_EQ(kept.height, 169);
  for (const int x : {0, 255}) {
    EXPECT_NEAR(Red(kept.At(x, 84)), 255 * room, 3) << "column " << x;
    EXPECT_NEAR(Green(kept.At(x, 84)), 255 * room, 3) << "column " << x;
    EXPECT_EQ(Blue(kept.At(x, 84)), 255) << "column " << x;
  }
  EXPECT_EQ(kept.At(1, 84), 0x0000FFu);
  EXPECT_EQ(kept.At(128, 0), 0x0000FFu);
  EXPECT_EQ(kept.At(128, 168), 0x0000FFu);

  const Picture stretched = Thumbnail(Svg(300, 199, blue), 256, 256);
  ASSERT_EQ(stretched.width, 256);
  ASSERT_EQ(stretched.height, 169);
  EXPECT_EQ(stretched.At(0, 84), 0x0000FFu);
  EXPECT_EQ(stretched.At(255, 84), 0x0000FFu);
}

}  // namespace
