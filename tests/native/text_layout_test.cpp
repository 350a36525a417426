// How the library lays text out before it is shaped, read back from its own
// pixels: which characters a text holds (the spaces at its end, a <text>
// inside a text, the character data a <tref> refers to) and where its runs
// go. The faces are the system's Noto Sans (a package the set-up installs).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <lunasvg.h>

#include "tests/common/library_pixels.h"

namespace {

// The library's own pixels for a drawing of 160 x 60, empty when it drew none.
std::vector<uint8_t> Draw(const std::string& body) {
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' "
                          "xmlns:xlink='http://www.w3.org/1999/xlink' width='160' height='60' "
                          "font-family='Noto Sans' font-size='24'>" +
                          body + "</svg>";
  return LibraryPixels(svg, 160, 60);
}

// The leftmost column with ink, or -1.
int LeftEdge(const std::vector<uint8_t>& pixels) {
  for (int x = 0; x < 160; ++x)
    for (int y = 0; y < 60; ++y)
      if (pixels.size() == 160u * 60 * 4 && pixels[(size_t(y) * 160 + x) * 4 + 3] != 0) return x;
  return -1;
}

TEST(TextLayout, SpacesAtTheEndDoNotMoveAnchoredText) {
  for (const char* anchor : {"end", "middle"}) {
    const std::string text = std::string("<text x='150' y='40' text-anchor='") + anchor + "'";
    const auto bare = Draw(text + ">Tab</text>");
    ASSERT_GT(InkedPixels(bare), 50u) << anchor;
    // Spaces at the end, in the text or a tspan, collapsed or not, go.
    EXPECT_EQ(bare, Draw(text + ">Tab   </text>")) << anchor;
    EXPECT_EQ(bare, Draw(text + ">Tab<tspan> </tspan>\n </text>")) << anchor;
    // Preserved, they stay and push the text towards the start.
    const auto kept = Draw(text + " xml:space='preserve'>Tab   </text>");
    EXPECT_LT(LeftEdge(kept), LeftEdge(bare) - 5) << anchor;
  }
  // Spaces before the end stay.
  const std::string text = "<text x='150' y='40' text-anchor='end'>";
  EXPECT_NE(Draw(text + "T ab</text>"), Draw(text + "Tab</text>"));
}

TEST(TextLayout, TextInsideATextDrawsNothing) {
  EXPECT_EQ(InkedPixels(Draw("<text x='5' y='40'><text x='5' y='40'>Tab</text></text>")), 0u);
  EXPECT_GT(InkedPixels(Draw("<text x='5' y='40'><tspan>Tab</tspan></text>")), 50u);
}

TEST(TextLayout, TrefDrawsTheCharacterDataItRefersTo) {
  const std::string defs =
      "<defs><text id='t'>Tab</text><rect id='r'>Tab</rect>"
      "<g id='g'><rect id='g1'>T</rect><rect id='g2'>ab</rect></g></defs>";
  const auto plain = Draw("<text x='5' y='40'>Tab</text>");
  ASSERT_GT(InkedPixels(plain), 50u);
  for (const char* tref : {"<tref xlink:href='#t'/>", "<tref href='#r'/>", "<tref href='#g'/>",
                           "<tref href='#t'>zz</tref>", "<tref href='#t'><tspan>zz</tspan></tref>"})
    EXPECT_EQ(plain, Draw(defs + "<text x='5' y='40'>" + tref + "</text>")) << tref;
  // Its own positions and style apply.
  EXPECT_EQ(Draw("<text y='40'><tspan x='20' fill='green'>Tab</tspan></text>"),
            Draw(defs + "<text y='40'><tref x='20' fill='green' href='#t'/></text>"));
  // Its text is laid out with the text around it.
  EXPECT_EQ(Draw("<text x='5' y='40'>a Tab b</text>"),
            Draw(defs + "<text x='5' y='40'>a <tref href='#t'/> b</text>"));
  // Nothing to refer to, only a reference, or an element the library does
  // not know: nothing drawn, and no loop.
  for (const char* body : {"<text x='5' y='40'><tref href='#none'/></text>",
                           "<not-a-text id='u'>Tab</not-a-text>"
                           "<text x='5' y='40'><tref href='#u'/></text>",
                           "<text id='a' x='5' y='40'><tref href='#a'/></text>",
                           "<defs><text id='b'><tref href='#c'/></text><text id='c'><tref href='#b'/></text></defs>"
                           "<text x='5' y='40'><tref href='#b'/></text>"}) {
    const auto pixels = Draw(body);
    ASSERT_EQ(pixels.size(), 160u * 60 * 4) << body;
    EXPECT_EQ(InkedPixels(pixels), 0u) << body;
  }
}

}  // namespace

namespace {

TEST(TextLayout, KerningSpansElementsButNotACharacterPlacedAnew) {
  // Noto Sans kerns "T" and "e": the e set under the T's arm.
  const std::string text = "<text x='5' y='40' fill='black'>";
  const auto kerned = Draw(text + "Te</text>");
  ASSERT_GT(InkedPixels(kerned), 50u);
  const auto apart = Draw("<text x='5' y='40' style='font-kerning: none'>Te</text>");
  ASSERT_NE(kerned, apart);
  // Split by a tspan, or with the e's colour set apart, it still kerns.
  EXPECT_EQ(kerned, Draw(text + "T<tspan>e</tspan></text>"));
  EXPECT_EQ(kerned, Draw(text + "<tspan>T</tspan><tspan fill='black'>e</tspan></text>"));
  // Where an absolute y places the e anew, the pair is not kerned, as in
  // browsers, within a node as across one.
  const std::string placed = "<text x='5' y='40 40' style='font-kerning: none'>Te</text>";
  EXPECT_EQ(Draw(placed), Draw("<text x='5' y='40 40'>Te</text>"));
  EXPECT_EQ(Draw(placed), Draw("<text x='5' y='40'>T<tspan y='40'>e</tspan></text>"));
  // Another size shapes apart.
  EXPECT_EQ(Draw(text + "T<tspan font-size='25'>e</tspan></text>"),
            Draw("<text x='5' y='40' style='font-kerning: none'>T<tspan font-size='25'>e</tspan></text>"));
}

TEST(TextLayout, AListWithAnInvalidValueIsNoList) {
  const auto plain = Draw("<text x='5' y='40'>Tab</text>");
  EXPECT_EQ(plain, Draw("<text x='5' y='40' rotate='20mm'>Tab</text>"));
  EXPECT_EQ(plain, Draw("<text x='5' y='40' rotate='20 x'>Tab</text>"));
  EXPECT_EQ(plain, Draw("<text x='5' y='40' dx='4 x'>Tab</text>"));
  EXPECT_NE(plain, Draw("<text x='5' y='40' rotate='20'>Tab</text>"));
}

}  // namespace

namespace {

// The first and last rows with ink.
std::pair<int, int> InkRows(const std::vector<uint8_t>& pixels) {
  int top = -1, bottom = -1;
  for (int y = 0; y < 60 && pixels.size() == 160u * 60 * 4; ++y)
    for (int x = 0; x < 160; ++x)
      if (pixels[(size_t(y) * 160 + x) * 4 + 3] != 0) {
        if (top < 0) top = y;
        bottom = y;
      }
  return {top, bottom};
}

TEST(TextLayout, VerticalTextIsSetByTheTextsOwnWritingMode) {
  // On a tspan the writing mode does nothing.
  EXPECT_EQ(Draw("<text x='5' y='40'>Tab</text>"),
            Draw("<text x='5' y='40'><tspan writing-mode='tb'>Tab</tspan></text>"));
  // A vertical text anchored at its middle is centred on y by the advance
  // of its glyphs turned sideways.
  const auto [top, bottom] = InkRows(Draw("<text x='80' y='30' writing-mode='tb' text-anchor='middle'>Tab</text>"));
  ASSERT_GE(top, 0);
  EXPECT_GT(bottom - top, 25);
  EXPECT_NEAR((top + bottom) / 2.0, 30.0, 3.0);
}

}  // namespace

namespace {

// The first and last columns with ink.
std::pair<int, int> InkColumns(const std::vector<uint8_t>& pixels) {
  int left = -1, right = -1;
  for (int x = 0; x < 160 && pixels.size() == 160u * 60 * 4; ++x)
    for (int y = 0; y < 60; ++y)
      if (pixels[(size_t(y) * 160 + x) * 4 + 3] != 0) {
        if (left < 0) left = x;
        right = x;
        break;
      }
  return {left, right};
}

TEST(TextLayout, UprightVerticalGlyphsStandOnTheLinesCentre) {
  const std::string line = "<text x='80' y='2' font-family='DejaVu Sans' writing-mode='tb'";
  // With text-orientation upright an I stands: a narrow stroke centred on
  // x, the next one below it; mixed, it lies across the line.
  const auto upright = Draw(line + " text-orientation='upright'>II</text>");
  const auto [left, right] = InkColumns(upright);
  const auto [top, bottom] = InkRows(upright);
  ASSERT_GE(left, 0);
  EXPECT_LT(right - left, 8);
  EXPECT_NEAR((left + right) / 2.0, 80.0, 2.0);
  EXPECT_GT(bottom - top, 35);
  const auto sideways = Draw(line + ">II</text>");
  EXPECT_GT(InkColumns(sideways).second - InkColumns(sideways).first, 12);
  // Mixed, the characters of the upright blocks stand and the others lie.
  EXPECT_EQ(Draw(line + ">\u00a9</text>"), Draw(line + " text-orientation='upright'>\u00a9</text>"));
  EXPECT_NE(Draw(line + ">A</text>"), Draw(line + " text-orientation='upright'>A</text>"));
}

}  // namespace

namespace {

TEST(TextLayout, FontSizeKeywordsSizeTextAsBrowsersDo) {
  const auto at = [](const std::string& size) {
    return Draw("<g font-size='20'><text x='5' y='40' font-size='" + size + "'>Tab</text></g>");
  };
  ASSERT_NE(at("16"), at("12"));
  for (const auto& [keyword, pixels] : std::vector<std::pair<std::string, std::string>>{
           {"medium", "16"}, {"x-large", "24"}, {"xx-small", "9"}, {" larger ", "24"}, {"smaller", "16.6667"}})
    EXPECT_EQ(at(keyword), at(pixels)) << keyword;
  // A percentage of a keyword's size, and an unknown word keeps the inherited size.
  EXPECT_EQ(Draw("<g font-size='20'><g font-size='larger'><text x='5' y='40' font-size='50%'>Tab</text></g></g>"),
            at("12"));
  EXPECT_EQ(at("huge"), at("20"));
}

}  // namespace
