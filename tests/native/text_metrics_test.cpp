// The line metrics hook (lunasvg_hooks/text_metrics_hooks.h): a real face's
// tables read at a size (the system's Noto Sans, whose OS/2 and post values
// are those the set-up's package ships), the fallbacks for a face without
// them, the baselines and decoration bands over them, the reading of
// text-decoration, and all of it in the library's pictures: decorations
// painted where and with what browsers paint them, and baseline-shift.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <lunasvg.h>

#include "lunasvg_hooks/text_metrics_hooks.h"

namespace {

using dorpane::FontLineUnits;
using dorpane::TextBaseline;
using dorpane::TextLineMetrics;

const char kNotoSans[] = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

TextLineMetrics NotoSansAt(float size) {
  std::ifstream file(kNotoSans, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::unique_ptr<dorpane::ShapingFace, void (*)(dorpane::ShapingFace*)> face(
      dorpane::CreateShapingFace({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0}),
      dorpane::DestroyShapingFace);
  EXPECT_NE(face, nullptr) << kNotoSans;
  if (face == nullptr) return {};
  dorpane::ShapingStyle style;
  style.size = size;
  return dorpane::LineMetricsOf(*face, style);
}

TEST(LineMetrics, ComeFromTheFacesTablesAtTheSize) {
  // Noto Sans, 1000 units per em: ascender 1069, descender -293, x-height
  // 536, underline -100 / 50, strikeout 322 / 50, superscript offset 350,
  // subscript offset 75, and no baseline table.
  const TextLineMetrics m = NotoSansAt(48);
  EXPECT_NEAR(m.ascent, -51.31f, 0.01f);
  EXPECT_NEAR(m.descent, 14.06f, 0.01f);
  EXPECT_NEAR(m.xHeight, 25.73f, 0.01f);
  EXPECT_NEAR(m.underline, 4.8f, 0.01f);
  EXPECT_NEAR(m.underlineThickness, 2.4f, 0.01f);
  EXPECT_NEAR(m.lineThrough, -15.46f, 0.01f);
  EXPECT_NEAR(m.lineThroughThickness, 2.4f, 0.01f);
  EXPECT_NEAR(m.overline, m.ascent, 0.001f);
  EXPECT_NEAR(m.superscriptShift, 16.8f, 0.01f);
  EXPECT_NEAR(m.subscriptShift, 3.6f, 0.01f);
  // Without a baseline table the hanging baseline is at 4/5 of the ascent.
  EXPECT_NEAR(m.hanging, m.ascent * 0.8f, 0.001f);
  // Twice the size, twice every distance.
  const TextLineMetrics twice = NotoSansAt(96);
  EXPECT_NEAR(twice.underline, 2 * m.underline, 0.01f);
  EXPECT_NEAR(twice.superscriptShift, 2 * m.superscriptShift, 0.01f);
}

TEST(LineMetrics, AFaceWithoutTheTablesGetsLinesWhereFacesPutThem) {
  FontLineUnits units;
  units.unitsPerEm = 2048;
  units.ascender = 1600;
  units.descender = -448;
  const TextLineMetrics m = dorpane::LineMetricsAtSize(units, 40);
  EXPECT_FLOAT_EQ(m.ascent, -31.25f);
  EXPECT_FLOAT_EQ(m.descent, 8.75f);
  EXPECT_FLOAT_EQ(m.xHeight, 20);
  EXPECT_FLOAT_EQ(m.underline, 4);
  EXPECT_FLOAT_EQ(m.underlineThickness, 2);
  EXPECT_FLOAT_EQ(m.lineThrough, -10);
  EXPECT_FLOAT_EQ(m.lineThroughThickness, 2);
  EXPECT_NEAR(m.superscriptShift, 40.f / 3, 1e-4f);
  EXPECT_FLOAT_EQ(m.subscriptShift, 8);
  EXPECT_FLOAT_EQ(m.ideographic, m.descent);
  EXPECT_FLOAT_EQ(m.mathematical, m.ascent / 2);

  // A line of no thickness is no line: the fallback replaces it.
  units.hasUnderline = true;
  units.underlinePosition = -300;
  units.underlineThickness = 0;
  EXPECT_FLOAT_EQ(dorpane::LineMetricsAtSize(units, 40).underlineThickness, 2);
  // A baseline table's values win over the approximations.
  units.hasHanging = true;
  units.hanging = 1024;
  units.hasIdeographic = true;
  units.ideographic = -512;
  const TextLineMetrics based = dorpane::LineMetricsAtSize(units, 40);
  EXPECT_FLOAT_EQ(based.hanging, -20);
  EXPECT_FLOAT_EQ(based.ideographic, 10);
}

TEST(LineMetrics, BaselinesLieWhereEachIsDefined) {
  TextLineMetrics m;
  m.ascent = -40;
  m.descent = 10;
  m.xHeight = 24;
  m.hanging = -32;
  m.ideographic = 12;
  m.mathematical = -20;
  const struct {
    TextBaseline baseline;
    float position;
  } cases[] = {
      {TextBaseline::Alphabetic, 0},      {TextBaseline::Ideographic, 12},
      {TextBaseline::Hanging, -32},       {TextBaseline::Mathematical, -20},
      {TextBaseline::Central, -15},       {TextBaseline::Middle, -12},
      {TextBaseline::TextBeforeEdge, -40}, {TextBaseline::TextAfterEdge, 10},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(dorpane::BaselinePosition(c.baseline, m), c.position) << int(c.baseline);
}

TEST(TextDecoration, ReadsTheLinesOfTheValue) {
  const struct {
    const char* value;
    unsigned lines;
  } cases[] = {
      {"underline", dorpane::kUnderline},
      {"overline", dorpane::kOverline},
      {"line-through", dorpane::kLineThrough},
      {"  underline\toverline line-through ", dorpane::kUnderline | dorpane::kOverline | dorpane::kLineThrough},
      {"UnderLine", dorpane::kUnderline},
      {"none", 0},
      {"", 0},
      // The shorthand's style, colour and thickness are passed over.
      {"underline wavy red", dorpane::kUnderline},
      {"line-through rgb(0, 128, 0) 2px", dorpane::kLineThrough},
      // The list is separated by spaces only.
      {"underline,overline,line-through", 0},
      {"underline, overline", 0},
      {"underlined", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dorpane::TextDecorationLinesFromCss(c.value), c.lines) << '"' << c.value << '"';
}

TEST(TextDecoration, BandsAreCentredOnTheirLines) {
  TextLineMetrics m;
  m.underline = 5;
  m.underlineThickness = 2;
  m.overline = -40;
  m.lineThrough = -15;
  m.lineThroughThickness = 3;
  const auto under = dorpane::DecorationBandOf(dorpane::kUnderline, m);
  EXPECT_FLOAT_EQ(under.top, 4);
  EXPECT_FLOAT_EQ(under.bottom, 6);
  const auto over = dorpane::DecorationBandOf(dorpane::kOverline, m);
  EXPECT_FLOAT_EQ(over.top, -41);
  EXPECT_FLOAT_EQ(over.bottom, -39);
  const auto through = dorpane::DecorationBandOf(dorpane::kLineThrough, m);
  EXPECT_FLOAT_EQ(through.top, -16.5f);
  EXPECT_FLOAT_EQ(through.bottom, -13.5f);
}

// The library's picture of a drawing of 200 x 100, as RGBA rows.
struct Picture {
  std::vector<uint8_t> pixels;
  int width = 200;
  int height = 100;
  const uint8_t* At(int x, int y) const { return pixels.data() + 4 * (size_t(y) * width + x); }
};

Picture Draw(const std::string& body) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' font-family='Noto Sans'>" +
      body + "</svg>";
  Picture picture;
  auto document = lunasvg::Document::loadFromData(svg);
  if (!document) return picture;
  lunasvg::Bitmap bitmap = document->renderToBitmap(picture.width, picture.height);
  if (bitmap.isNull()) return picture;
  bitmap.convertToRGBA();
  picture.pixels.assign(bitmap.data(), bitmap.data() + bitmap.stride() * bitmap.height());
  return picture;
}

// How many pixels of row y, between x0 and x1, are opaque in the colour.
int RowOf(const Picture& p, int y, int x0, int x1, uint8_t r, uint8_t g, uint8_t b) {
  int count = 0;
  for (int x = x0; x < x1; ++x) {
    const uint8_t* px = p.At(x, y);
    count += px[3] > 250 && std::abs(px[0] - r) < 8 && std::abs(px[1] - g) < 8 && std::abs(px[2] - b) < 8;
  }
  return count;
}

// The first and last rows that hold any ink.
std::pair<int, int> InkRows(const Picture& p) {
  int first = -1, last = -1;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y)[3] > 128) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

TEST(DecoratedText, LinesRunAcrossTheTextAtTheFacesPositions) {
  // Eight I's of 40 pixels of Noto Sans from x 10 to 118 on the
  // baseline at 60, their stems from y 31: the underline covers 63.2..65.2
  // (centre 4 below, 2 thick), the line-through 45.9..48.3 (centre 12.9
  // above), the overline 16.0..18.4 (centre at the ascent, 42.8 above).
  const std::string text = "<text x='10' y='60' font-size='40' fill='#00ff00'";
  const std::string is = ">IIIIIIII</text>";
  const Picture plain = Draw(text + is);
  ASSERT_FALSE(plain.pixels.empty());
  const Picture under = Draw(text + " text-decoration='underline'" + is);
  const Picture through = Draw(text + " text-decoration='line-through'" + is);
  const Picture over = Draw(text + " text-decoration='overline'" + is);
  // Across the stems and the gaps between them.
  EXPECT_EQ(RowOf(plain, 64, 12, 100, 0, 255, 0), 0);
  EXPECT_EQ(RowOf(under, 64, 12, 100, 0, 255, 0), 88);
  EXPECT_EQ(RowOf(plain, 17, 12, 100, 0, 255, 0), 0);
  EXPECT_EQ(RowOf(over, 17, 12, 100, 0, 255, 0), 88);
  EXPECT_LT(RowOf(plain, 47, 12, 100, 0, 255, 0), 40);
  EXPECT_EQ(RowOf(through, 47, 12, 100, 0, 255, 0), 88);
  // Each line only where it belongs, and not past the text's advance.
  EXPECT_EQ(RowOf(under, 17, 0, 200, 0, 255, 0), 0);
  EXPECT_EQ(RowOf(over, 64, 0, 200, 0, 255, 0), 0);
  EXPECT_EQ(RowOf(under, 64, 120, 200, 0, 255, 0), 0);
  EXPECT_EQ(RowOf(under, 64, 0, 8, 0, 255, 0), 0);
  // The same from a style sheet's declaration, and taken from the parent
  // for inherit
  EXPECT_EQ(Draw("<style>text { text-decoration: underline }</style>" + text + is).pixels, under.pixels);
  // (a tspan that inherits names the line itself, and paints it in its fill)
  const Picture inherited = Draw(
      "<text x='10' y='60' font-size='40' fill='#00ff00' text-decoration='underline'>IIII"
      "<tspan fill='#0000ff' text-decoration='inherit'>IIII</tspan></text>");
  EXPECT_EQ(RowOf(inherited, 64, 70, 110, 0, 0, 255), 40);
  // A comma-separated list is not a value.
  const Picture comma = Draw(text + " text-decoration='underline,overline'" + is);
  EXPECT_EQ(comma.pixels, plain.pixels);
}

TEST(DecoratedText, IsPaintedWithTheDecoratingElementsFill) {
  // The tspan's underline in its own blue (its glyphs from x 64); the
  // text's underline in the text's red runs under them too, beneath the blue.
  const Picture nested = Draw(
      "<text x='10' y='60' font-size='40' fill='#ff0000' text-decoration='underline'>IIII"
      "<tspan fill='#0000ff' text-decoration='underline'>IIII</tspan></text>");
  ASSERT_FALSE(nested.pixels.empty());
  EXPECT_EQ(RowOf(nested, 64, 12, 50, 255, 0, 0), 38);
  EXPECT_EQ(RowOf(nested, 64, 70, 110, 255, 0, 0), 0);
  EXPECT_EQ(RowOf(nested, 64, 70, 110, 0, 0, 255), 40);
  // Named on a group outside the text: painted with the text's fill, not
  // the group's.
  const Picture outside = Draw(
      "<g fill='#0000ff' text-decoration='underline'><text x='10' y='60' font-size='40' "
      "fill='#ff0000'>IIIIIIII</text></g>");
  EXPECT_EQ(RowOf(outside, 64, 12, 100, 255, 0, 0), 88);
  EXPECT_EQ(RowOf(outside, 64, 0, 200, 0, 0, 255), 0);
  // Not inherited as a property: a tspan without it, inside a text
  // without it, has none.
  const Picture none = Draw(
      "<g text-decoration='none'><text x='10' y='60' font-size='40' fill='#ff0000'><tspan>IIIIIIII</tspan></text></g>");
  EXPECT_EQ(RowOf(none, 64, 0, 200, 255, 0, 0), 0);
}

TEST(ShiftedText, SuperAndSubMoveByTheFacesOffsetsOnTspansOnly) {
  const auto rows = [](const std::string& attributes) {
    return InkRows(Draw("<text x='10' y='60' font-size='40'" + attributes + ">H</text>"));
  };
  const auto spanRows = [](const std::string& shift) {
    return InkRows(Draw("<text x='10' y='60' font-size='40'><tspan baseline-shift='" + shift +
                        "'>H</tspan></text>"));
  };
  const auto plain = rows("");
  ASSERT_GE(plain.first, 0);
  // Noto Sans: superscripts 0.35 em up (14 pixels), subscripts 0.075 em
  // down (3 pixels).
  EXPECT_EQ(spanRows("super").second, plain.second - 14);
  EXPECT_EQ(spanRows("sub").second, plain.second + 3);
  EXPECT_EQ(spanRows("10").second, plain.second - 10);
  // On the text element itself the shift is not applied, nor inherited.
  EXPECT_EQ(rows(" baseline-shift='super'"), plain);
  EXPECT_EQ(InkRows(Draw("<text x='10' y='60' font-size='40' baseline-shift='20'><tspan>H</tspan></text>")),
            plain);
}

TEST(TextLayout, ASpaceThatEndsTheTextIsDroppedWhereSpacesCollapse) {
  // Anchored at its end, text with a space after it would stop a space
  // short of x; the space ends the line and is dropped, across tspans too.
  const std::string text = "<text x='190' y='60' font-size='40' text-anchor='end'";
  const Picture bare = Draw(text + ">IIII</text>");
  ASSERT_FALSE(bare.pixels.empty());
  EXPECT_EQ(Draw(text + ">IIII \n  </text>").pixels, bare.pixels);
  EXPECT_EQ(Draw(text + "><tspan>IIII </tspan>  </text>").pixels, bare.pixels);
  // Kept where spaces are preserved.
  EXPECT_NE(Draw(text + " xml:space='preserve'>IIII </text>").pixels, bare.pixels);
}

}  // namespace
