// What real drawings use, read back from the plug-in's thumbnails: filter
// effects (soft edges, shadows, a rotated region, embedded images, the
// linearRGB default), text in fonts from the system's font folder and from
// the user's own, <switch> and transform-origin, an ellipse's automatic
// radius. The test prefix holds Liberation Sans in the Windows font folder
// and Liberation Mono only in the user's (cmake/wine-env.sh).
#include "drawing_fixture.h"

namespace {

TEST_F(Drawing, ABlurSoftensEdgesBeyondTheShape) {
  const Picture blurred = Thumbnail(
      Svg(100, 100,
          "<filter id='b'><feGaussianBlur stdDeviation='4'/></filter>"
          "<rect x='30' y='30' width='40' height='40' fill='black' filter='url(#b)'/>"),
      100, 100);
  ASSERT_EQ(blurred.width, 100);
  EXPECT_LT(Red(blurred.At(50, 50)), 10);  // the middle stays black
  const int edge = Red(blurred.At(30, 50));
  EXPECT_GT(edge, 80);  // the edge is half grey, not hard
  EXPECT_LT(edge, 180);
  EXPECT_LT(Red(blurred.At(27, 50)), 250);  // shadow reaches past the shape
  // but not past the filter region, 10 % of the shape's width around it
  EXPECT_EQ(blurred.At(25, 50), kWhite);
}

TEST_F(Drawing, ADropShadowFallsBehindAndBesideTheShape) {
  const Picture shadowed = Thumbnail(
      Svg(100, 100,
          "<filter id='s' x='-50%' y='-50%' width='200%' height='200%'>"
          "<feDropShadow dx='10' dy='10' stdDeviation='0.1' flood-color='#0000ff'/></filter>"
          "<rect x='20' y='20' width='40' height='40' fill='#ff0000' filter='url(#s)'/>"),
      100, 100);
  ASSERT_EQ(shadowed.width, 100);
  EXPECT_EQ(shadowed.At(40, 40), 0xFF0000u);
  EXPECT_EQ(shadowed.At(65, 65), 0x0000FFu);
  EXPECT_EQ(shadowed.At(10, 10), kWhite);
}

TEST_F(Drawing, ARotatedFilterRegionIsARotatedSquare) {
  // The region of a square (30 to 70) turned 45 degrees about its centre is
  // a diamond reaching 34 pixels from (50, 50); a flood fills it, and not
  // the upright square around it: (20, 20) stays white.
  const Picture flooded = Thumbnail(
      Svg(100, 100,
          "<filter id='f'><feFlood flood-color='#0000ff'/></filter>"
          "<rect x='30' y='30' width='40' height='40' fill='#ff0000' "
          "transform='rotate(45 50 50)' filter='url(#f)'/>"),
      100, 100);
  ASSERT_EQ(flooded.width, 100);
  for (const int x : {20, 50, 80}) EXPECT_EQ(flooded.At(x, 50), 0x0000FFu) << x;
  for (const int x : {20, 80}) EXPECT_EQ(flooded.At(x, 20), kWhite) << x;
  EXPECT_EQ(flooded.At(80, 80), kWhite);
}

TEST_F(Drawing, AnEmbeddedImageIsPlacedInItsSubregion) {
  // A 2 x 2 opaque red PNG in a 60 x 30 subregion: kept square and centred
  // (35 to 65) by default, stretched over the whole subregion with
  // preserveAspectRatio='none'. An image by reference (#id) is not drawn by
  // the engine, so its element shows unfiltered.
  const std::string red =
      "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAEUlEQVR4nGP4z8DwH4"
      "QZYAwAR8oH+WdZbrcAAAAASUVORK5CYII=";
  const std::string region = "filterUnits='userSpaceOnUse' x='0' y='0' width='100' height='100'";
  const Picture placed = Thumbnail(
      Svg(100, 100,
          "<filter id='meet' " + region + "><feImage href='" + red +
              "' x='20' y='5' width='60' height='30'/></filter>"
              "<filter id='none' " + region + "><feImage href='" + red +
              "' x='20' y='40' width='60' height='30' preserveAspectRatio='none'/></filter>"
              "<filter id='ref' " + region + "><feImage href='#shape'/></filter>"
              "<rect width='100' height='100' fill='#0000ff' filter='url(#meet)'/>"
              "<rect width='100' height='100' fill='#0000ff' filter='url(#none)'/>"
              "<rect id='shape' y='80' width='100' height='20' fill='#00ff00' filter='url(#ref)'/>"),
      100, 100);
  ASSERT_EQ(placed.width, 100);
  EXPECT_EQ(placed.At(50, 20), 0xFF0000u);
  for (const int x : {25, 75}) EXPECT_EQ(placed.At(x, 20), kWhite) << x;
  for (const int x : {22, 50, 78}) EXPECT_EQ(placed.At(x, 55), 0xFF0000u) << x;
  EXPECT_EQ(placed.At(10, 55), kWhite);
  EXPECT_EQ(placed.At(50, 90), 0x00FF00u);
}

TEST_F(Drawing, ColourOperationsWorkInLinearRgbUnlessToldOtherwise) {
  // Greying pure red: in linearRGB the grey is 0.213 of full light, which is
  // about 128 once back in sRGB; in sRGB it is 0.213 of 255, 54.
  struct Case { const char* space; int grey; };
  for (const Case& c : {Case{"linearRGB", 128}, Case{"sRGB", 54}}) {
    const Picture grey = Thumbnail(
        Svg(40, 40,
            std::string("<filter id='g' color-interpolation-filters='") + c.space +
                "'><feColorMatrix type='saturate' values='0'/></filter>"
                "<rect width='40' height='40' fill='#ff0000' filter='url(#g)'/>"),
        40, 40);
    ASSERT_EQ(grey.width, 40) << c.space;
    EXPECT_NEAR(Red(grey.At(20, 20)), c.grey, 3) << c.space;
    EXPECT_EQ(Red(grey.At(20, 20)), Blue(grey.At(20, 20))) << c.space;
  }
}

TEST_F(Drawing, TextIsSetInFontsFromTheSystemAndTheUsersFontFolders) {
  // Liberation Sans is proportional, Liberation Mono is not: eight i's are
  // far narrower than eight M's in the one and as wide in the other.
  struct Case { const char* family; bool monospaced; };
  for (const Case& c : {Case{"Liberation Sans", false}, Case{"Liberation Mono", true}}) {
    const TextWidths text = IsAboveMs(std::string("font-family='") + c.family + "' font-size='30'");
    ASSERT_GT(text.wide, 100) << c.family << " drew no text";
    EXPECT_TRUE(c.monospaced ? Monospaced(text) : Proportional(text)) << c.family;
  }
}

TEST_F(Drawing, SwitchDrawsTheFirstChildWhoseConditionsHold) {
  const Picture chosen = Thumbnail(
      Svg(30, 10,
          "<switch>"
          "<rect width='30' height='10' fill='#ff0000' systemLanguage='zz'/>"
          "<rect width='30' height='10' fill='#ff0000' requiredExtensions='urn:none'/>"
          "<rect width='30' height='10' fill='#0000ff'/>"
          "<rect width='30' height='10' fill='#ff0000'/>"
          "</switch>"),
      30, 10);
  ASSERT_EQ(chosen.width, 30);
  EXPECT_EQ(chosen.At(15, 5), 0x0000FFu);
}

TEST_F(Drawing, BlendModesMixWithTheBackdropUnlessTheGroupIsIsolated) {
  // Grey multiplied onto red leaves dark red; inside an isolated group the
  // grey has nothing to mix with and stays grey. Beside the red (x = 30)
  // the backdrop is transparent and the grey shows as it is.
  const std::string grey =
      "<rect x='0' y='0' width='40' height='20' fill='#808080' style='mix-blend-mode:multiply'/>";
  struct Case { const char* group; uint32_t overRed; };
  for (const Case& c : {Case{"<g>", 0x800000}, Case{"<g style='isolation:isolate'>", 0x808080}}) {
    const Picture mixed = Thumbnail(
        Svg(40, 20, "<rect width='20' height='20' fill='#ff0000'/>" + std::string(c.group) + grey +
                        "</g>"),
        40, 20);
    ASSERT_EQ(mixed.width, 40) << c.group;
    EXPECT_EQ(mixed.At(10, 10), c.overRed) << c.group;
    EXPECT_EQ(mixed.At(30, 10), 0x808080u) << c.group;
  }
}

TEST_F(Drawing, TransformOriginMovesThePointARotationTurnsAround) {
  // A half turn around the centre keeps a centred square where it is;
  // around the top-left corner it would leave the picture.
  const Picture turned = Thumbnail(
      Svg(100, 100,
          "<rect x='40' y='40' width='20' height='20' fill='#0000ff' transform='rotate(180)' "
          "transform-origin='center'/>"),
      100, 100);
  ASSERT_EQ(turned.width, 100);
  EXPECT_EQ(turned.At(50, 50), 0x0000FFu);
  EXPECT_EQ(turned.At(30, 30), kWhite);
}

TEST_F(Drawing, AnEllipseWithOneRadiusTakesItForBoth) {
  // ry missing or negative is `auto`: the ellipse is a circle of rx.
  for (const char* ry : {"", " ry='-5'"}) {
    const Picture circle = Thumbnail(
        Svg(100, 100,
            std::string("<ellipse cx='50' cy='50' rx='30'") + ry + " fill='#0000ff'/>"),
        100, 100);
    ASSERT_EQ(circle.width, 100) << ry;
    EXPECT_EQ(circle.At(50, 75), 0x0000FFu) << ry;
    EXPECT_EQ(circle.At(50, 85), kWhite) << ry;
  }
}

}  // namespace
