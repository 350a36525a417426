// The CSS filter functions of a `filter` property: which lists CSS takes,
// what each function draws (on a small layer of ARGB words and through the
// library on a whole drawing), and how far they grow the filter region.
// Expected colours are worked by hand from Filter Effects' definitions.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "lunasvg_hooks/filter_hooks.h"
#include "raster/filters/filter_functions.h"

namespace {

TEST(ReadFilterFunctions, TakesTheListsCssTakes) {
  const struct {
    const char* property;
    FunctionsRead read;
    size_t primitives;
  } cases[] = {
      {"none", FunctionsRead::kNone, 0},
      {"url(#f)", FunctionsRead::kNone, 0},
      {"blur(2px)", FunctionsRead::kFunctions, 1},
      {"blur()", FunctionsRead::kFunctions, 1},
      {"blur(1mm) grayscale(50%) opacity(.5)", FunctionsRead::kFunctions, 3},
      {"url(#f) grayscale()", FunctionsRead::kFunctions, 1},
      {"drop-shadow(blue 4 5 6)", FunctionsRead::kFunctions, 1},
      {"drop-shadow(4 5 6 rgb(0, 0, 255))", FunctionsRead::kFunctions, 1},
      {"hue-rotate(0)", FunctionsRead::kFunctions, 1},
      {"hue-rotate(0.25turn)", FunctionsRead::kFunctions, 1},
      // a url after a function, or a second one, leaves the first filter alone
      {"grayscale() url(#f)", FunctionsRead::kNone, 0},
      {"url(#f) url(#g)", FunctionsRead::kNone, 0},
      {"blur(-1)", FunctionsRead::kInvalid, 0},
      {"blur(5%)", FunctionsRead::kInvalid, 0},
      {"blur(1 2)", FunctionsRead::kInvalid, 0},
      {"hue-rotate(45)", FunctionsRead::kInvalid, 0},
      {"saturate(-50%)", FunctionsRead::kInvalid, 0},
      {"brightness(2x)", FunctionsRead::kInvalid, 0},
      {"drop-shadow(4)", FunctionsRead::kInvalid, 0},
      {"drop-shadow(blue 4 5 6 7)", FunctionsRead::kInvalid, 0},
      {"drop-shadow(red, 10, 15)", FunctionsRead::kInvalid, 0},
      {"drop-shadow(4 blue 5)", FunctionsRead::kInvalid, 0},
      {"drop-shadow(3% 4%)", FunctionsRead::kInvalid, 0},
      {"drop-shadow(nocolor 4 5)", FunctionsRead::kInvalid, 0},
      {"shimmer(2)", FunctionsRead::kInvalid, 0},
      {"blur(2", FunctionsRead::kInvalid, 0},
  };
  const dorpane::ReadColor readColor = [](std::string_view text, std::array<uint8_t, 4>& rgba) {
    if (text != "blue" && text != "rgb(0, 0, 255)") return false;
    rgba = {0, 0, 255, 255};
    return true;
  };
  for (const auto& c : cases) {
    FilterFunctionList list;
    EXPECT_EQ(ReadFilterFunctions(c.property, 16, {0, 0, 0, 255}, readColor, list), c.read)
        << c.property;
    if (c.read == FunctionsRead::kFunctions) {
      EXPECT_EQ(list.primitives.size(), c.primitives) << c.property;
    }
  }
}

TEST(FilterEffectRegion, GrowsByWhatTheFunctionsSpread) {
  dorpane::FilterSpace space;
  space.fontSize = 10;
  const struct {
    const char* property;
    dorpane::HookRect region;
  } cases[] = {
      {"blur(2)", {14, 14, 32, 32}},                 // three deviations each side
      {"blur(0.2em)", {14, 14, 32, 32}},
      {"drop-shadow(4 -5 1)", {13, 12, 34, 36}},     // the offset both ways, plus 3
      {"blur(1) drop-shadow(2 0)", {15, 17, 30, 26}},
  };
  for (const auto& c : cases) {
    dorpane::HookRect region = {20, 20, 20, 20};
    ASSERT_TRUE(dorpane::FilterEffectRegion(c.property, nullptr, space, region)) << c.property;
    EXPECT_FLOAT_EQ(region.x, c.region.x) << c.property;
    EXPECT_FLOAT_EQ(region.y, c.region.y) << c.property;
    EXPECT_FLOAT_EQ(region.width, c.region.width) << c.property;
    EXPECT_FLOAT_EQ(region.height, c.region.height) << c.property;
  }
  dorpane::HookRect region = {20, 20, 20, 20};
  EXPECT_FALSE(dorpane::FilterEffectRegion("blur(-1)", nullptr, space, region));
  EXPECT_FALSE(dorpane::FilterEffectRegion("url(#missing) blur(1)", nullptr, space, region));
}

// One opaque pixel's colour after the colour functions, on a 1 x 1 layer.
uint32_t Filtered(const char* property, uint32_t argb) {
  uint32_t word = argb;
  dorpane::FilterRequest request;
  request.property = property;
  request.space.boundingBox = {0, 0, 1, 1};
  request.layer = {reinterpret_cast<uint8_t*>(&word), 4, 1, 1, 0, 0};
  dorpane::HookRect written;
  dorpane::ApplyFilterEffect(request, written);
  return word;
}

TEST(ApplyFilterEffect, DrawsTheColourFunctionsInSrgb) {
  const struct {
    const char* property;
    uint32_t argb;
    uint32_t want;
  } cases[] = {
      // seagreen (46, 139, 87): luminance 0.2126 R + 0.7152 G + 0.0722 B = 115
      {"grayscale()", 0xff2e8b57, 0xff737373},
      {"grayscale(100%) opacity(0.5)", 0xff2e8b57, 0x80393939},
      {"brightness(50%)", 0xff2e8b57, 0xff17462c},
      {"contrast(0)", 0xff2e8b57, 0xff808080},
      {"invert()", 0xff2e8b57, 0xffd174a8},
      {"saturate(0)", 0xff2e8b57, 0xff737373},
      // beyond 1 too, unlike feColorMatrix's saturate: (-23.4, 162.5, 58.5)
      {"saturate(200%)", 0xff2e8b57, 0xff00a23b},
      {"hue-rotate(180deg)", 0xff00ff00, 0xffff6dff},
      {"hue-rotate(0.5turn)", 0xff00ff00, 0xffff6dff},
      {"hue-rotate(45)", 0xff00ff00, 0xff00ff00},  // refused: unfiltered
  };
  for (const auto& c : cases) {
    const uint32_t got = Filtered(c.property, c.argb);
    for (int shift = 0; shift < 32; shift += 8) {
      EXPECT_NEAR(int((got >> shift) & 0xff), int((c.want >> shift) & 0xff), 1)
          << c.property << std::hex << " got " << got;
    }
  }
}

// The colour of the pixel at (x, y) of a 40 x 40 drawing, as straight RGB.
std::array<int, 3> PixelAt(const char* svg, int x, int y) {
  auto document = lunasvg::Document::loadFromData(svg);
  lunasvg::Bitmap bitmap = document->renderToBitmap(40, 40, 0xffffffff);
  const uint8_t* p = bitmap.data() + y * bitmap.stride() + x * 4;  // premultiplied BGRA
  return {p[2], p[1], p[0]};
}

TEST(FilterFunctions, SpreadPastTheElementInADrawing) {
  // A drop shadow in currentColor, 10 to the right of a 10-wide square:
  // outside the square's box, where a filter element's default region of
  // 10 % would cut it.
  const char* shadow =
      "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
      "<rect x='5' y='5' width='10' height='10' fill='black' color='blue'"
      " filter='drop-shadow(currentColor 15 0)'/></svg>";
  EXPECT_EQ(PixelAt(shadow, 25, 10), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(PixelAt(shadow, 10, 10), (std::array<int, 3>{0, 0, 0}));
  // A blur of deviation 2 reaches 3 units past the square's edge.
  const char* blur =
      "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
      "<rect x='10' y='10' width='20' height='20' fill='black' filter='blur(2)'/></svg>";
  const std::array<int, 3> past = PixelAt(blur, 8, 20);
  EXPECT_GT(past[0], 150);
  EXPECT_LT(past[0], 250);
  EXPECT_EQ(past[0], past[2]);
}

}  // namespace
