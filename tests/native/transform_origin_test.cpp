// transform-origin: the reading of its value (lunasvg_hooks), and paint
// servers whose gradientTransform or patternTransform works about it, drawn
// through the library.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <cstdint>
#include <string>

#include "lunasvg_hooks/transform_origin_hooks.h"

namespace {

TEST(TransformOrigin, ReadsKeywordsLengthsAndPercentagesOfTheBox) {
  const struct {
    const char* text;
    float x, y;
  } cases[] = {
      {"center", 100, 50},         {"left", 0, 50},          {"top", 100, 0},
      {"bottom", 100, 100},        {"right bottom", 200, 100}, {"top left", 0, 0},
      {"bottom right", 200, 100},  {"center top", 100, 0},   {"top center", 100, 0},
      {"25% 75%", 50, 75},         {"-50%", -100, 50},       {"10 20", 10, 20},
      {" 10px\t20px 0 ", 10, 20},  {"1in", 96, 50},          {"left 30", 0, 30},
      {"0.5 0.5", 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    float x = -1, y = -1;
    const std::string text = c.text;
    ASSERT_TRUE(dorpane_transform_origin(text.data(), text.size(), 200, 100, &x, &y)) << c.text;
    EXPECT_FLOAT_EQ(x, c.x) << c.text;
    EXPECT_FLOAT_EQ(y, c.y) << c.text;
  }
}

TEST(TransformOrigin, RefusesWhatIsNoOriginAndLeavesThePointAlone) {
  for (const char* text : {"", "   ", "left right", "top bottom", "right left", "middle", "1em",
                           "10 20 30 40", "10 20 5%", "10,20", "5 left"}) {
    float x = -1, y = -1;
    const std::string value = text;
    EXPECT_FALSE(dorpane_transform_origin(value.data(), value.size(), 200, 100, &x, &y)) << text;
    EXPECT_EQ(x, -1) << text;
    EXPECT_EQ(y, -1) << text;
  }
}

// The pixel at (x, y) of the drawing at 200 x 200 on white, as 0xRRGGBB.
uint32_t PixelAt(const std::string& body, int x, int y) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 200'>" + body + "</svg>";
  auto document = lunasvg::Document::loadFromData(svg);
  lunasvg::Bitmap bitmap = document->renderToBitmap(200, 200, 0xffffffff);
  const uint8_t* p = bitmap.data() + y * bitmap.stride() + x * 4;  // BGRA
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

TEST(TransformOrigin, APatternTransformWorksAboutIt) {
  // A 200-unit tile with a green square at 100..150, doubled about the
  // viewport's centre: green from 100 to 200. Doubled about 0,0 the square
  // would lie at 200..300, outside the drawing.
  const std::string pattern =
      "<pattern id='p' patternUnits='userSpaceOnUse' width='200' height='200'"
      " patternTransform='scale(2)' transform-origin='center'>"
      "<rect x='100' y='100' width='50' height='50' fill='#008000'/></pattern>"
      "<rect width='200' height='200' fill='url(#p)'/>";
  EXPECT_EQ(PixelAt(pattern, 175, 175), 0x008000u);
  EXPECT_EQ(PixelAt(pattern, 90, 90), 0xffffffu);
}

TEST(TransformOrigin, AGradientTransformWorksAboutItInTheBoxsUnits) {
  // Black at the centre, green from 0.375 of the radius; doubled about the
  // middle of the bounding box the black stays in its middle. Doubled about
  // 0,0 it would move to the box's lower right corner.
  const std::string gradient =
      "<radialGradient id='g' gradientTransform='scale(2)' transform-origin='0.5 0.5'>"
      "<stop offset='0' stop-color='black'/><stop offset='0.375' stop-color='#008000'/>"
      "</radialGradient><rect x='20' y='20' width='160' height='160' fill='url(#g)'/>";
  EXPECT_LT(PixelAt(gradient, 100, 100) >> 8 & 0xff, 0x10u);
  EXPECT_EQ(PixelAt(gradient, 175, 175), 0x008000u);
}

}  // namespace
