// How text is laid out, read back from the built plug-in's thumbnails: the
// kerning of a pair split by a <tspan>, a <tref>'s text, and spaces at the
// end of an anchored text. The test prefix holds Debian's Noto Sans.
#include <string>

#include "drawing_fixture.h"

namespace {

class TextLayoutThumbnail : public Drawing {
 protected:
  // One text element in a 200 x 60 thumbnail, Noto Sans at 40 pixels.
  Picture Text(const std::string& attributes, const std::string& content, const std::string& defs = "") {
    return Thumbnail(Svg(200, 60, defs + "<text y='45' font-family='Noto Sans' font-size='40' " + attributes + ">" +
                                      content + "</text>"),
                     200, 60);
  }
};

TEST_F(TextLayoutThumbnail, PairsKernAcrossElementsAndATrefDrawsWhatItNames) {
  const Picture kerned = Text("x='10'", "Te");
  ASSERT_EQ(kerned.width, 200);
  ASSERT_NE(kerned.rgb, Text("x='10' style='font-kerning: none'", "Te").rgb) << "no kerning to see";
  EXPECT_EQ(kerned.rgb, Text("x='10'", "T<tspan>e</tspan>").rgb);
  EXPECT_EQ(kerned.rgb, Text("x='10'", "<tref href='#t'/>", "<defs><text id='t'>Te</text></defs>").rgb);
}

TEST_F(TextLayoutThumbnail, SpacesAtTheEndDoNotMoveAnchoredText) {
  const Picture bare = Text("x='190' text-anchor='end'", "Te");
  ASSERT_EQ(bare.width, 200);
  EXPECT_EQ(bare.rgb, Text("x='190' text-anchor='end'", "Te <tspan> </tspan> ").rgb);
}

}  // namespace
