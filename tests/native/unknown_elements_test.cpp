// Elements of SVG's namespace the library does not know, through the
// library: never drawn, nor what they hold, but what they hold can be
// referenced by <use>; their end tags are still checked.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <cstdint>
#include <string>

namespace {

const char* kOpen =
    "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
    " viewBox='0 0 100 100'>";

// The pixel at (50, 50) of the drawing at 100 x 100 on white, as 0xRRGGBB;
// 1 when the document does not parse.
uint32_t Middle(const std::string& body) {
  auto document = lunasvg::Document::loadFromData(kOpen + body + "</svg>");
  if (!document) return 1;
  lunasvg::Bitmap bitmap = document->renderToBitmap(100, 100, 0xffffffff);
  const uint8_t* p = bitmap.data() + 50 * bitmap.stride() + 50 * 4;  // BGRA
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

TEST(UnknownElements, AreNotDrawnButWhatTheyHoldCanBeUsed) {
  const std::string held = "<random><rect id='r' width='100' height='100' fill='#008000'/></random>";
  EXPECT_EQ(Middle(held), 0xffffffu);
  EXPECT_EQ(Middle(held + "<use xlink:href='#r'/>"), 0x008000u);
  EXPECT_EQ(Middle("<random><other><g><rect id='r' width='100' height='100' fill='#008000'/>"
                   "</g></other></random><use xlink:href='#r'/>"),
            0x008000u);
  // The unknown element itself is nothing a <use> draws.
  EXPECT_EQ(Middle("<random id='q'><rect width='100' height='100' fill='#ff0000'/></random>"
                   "<use xlink:href='#q'/>"),
                   0xffffffu);
  // Self-closed ones among the drawing change nothing around them.
  EXPECT_EQ(Middle("<random/><rect width='100' height='100' fill='#0000ff'/><random/>"), 0x0000ffu);
}

TEST(UnknownElements, AreNoChoiceOfASwitch) {
  // The fallback after what cannot be drawn (HTML in a <foreignObject>, as
  // diagram editors write it) is what the switch draws.
  EXPECT_EQ(Middle("<switch><foreignObject width='100' height='100'"
                   " requiredFeatures='http://www.w3.org/TR/SVG11/feature#Extensibility'>"
                   "<p xmlns='http://www.w3.org/1999/xhtml'>text</p></foreignObject>"
                   "<rect width='100' height='100' fill='#008000'/></switch>"),
            0x008000u);
  EXPECT_EQ(Middle("<switch><title>a title</title><defs/>"
                   "<rect width='100' height='100' fill='#0000ff'/></switch>"),
            0x0000ffu);
}

TEST(UnknownElements, KeepTheirEndTagsChecked) {
  EXPECT_EQ(Middle("<random><rect width='100' height='100'/></other>"), 1u);
  EXPECT_EQ(Middle("<text><a>x</tspan></text>"), 1u);
  EXPECT_EQ(Middle("<random><g></random></g>"), 1u);
}

}  // namespace
