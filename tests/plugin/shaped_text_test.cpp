// Text shaped by HarfBuzz, read back from the built plug-in's thumbnails:
// a ligature drawn as one glyph unless ligatures are turned off (by
// font-variant-ligatures or by letter-spacing, as browsers do), Arabic
// letters joined into their contextual forms, and font-kerning. The test
// prefix holds DejaVu Sans and Debian's Noto fonts.
#include <string>

#include "drawing_fixture.h"

namespace {

class ShapedText : public Drawing {
 protected:
  // One line of text in a 200 x 60 thumbnail.
  Picture Line(const std::string& attributes, const std::string& text) {
    return Thumbnail(Svg(200, 60, "<text x='10' y='45' font-size='40' " + attributes + ">" + text + "</text>"),
                     200, 60);
  }
};

int Ink(const Picture& picture) {
  int ink = 0;
  for (const uint32_t rgb : picture.rgb) ink += Inked(rgb);
  return ink;
}

TEST_F(ShapedText, LigaturesAreOneGlyphUnlessTurnedOff) {
  // DejaVu Sans's fi ligature joins the f's arm to the i and drops the dot.
  const std::string font = "font-family='DejaVu Sans'";
  const Picture ligature = Line(font, "fi");
  ASSERT_EQ(ligature.width, 200);
  ASSERT_GT(Ink(ligature), 100) << "drew no text";
  for (const std::string off : {"style='font-variant-ligatures: none'", "letter-spacing='0.1'"}) {
    const Picture apart = Line(font + " " + off, "fi");
    EXPECT_NE(ligature.rgb, apart.rgb) << off;
  }
  EXPECT_EQ(ligature.rgb, Line(font + " style='font-feature-settings: \"liga\" 1'", "fi").rgb);
}

TEST_F(ShapedText, ArabicLettersJoin) {
  // Three behs joined make a connected line of one word; apart by spaces
  // each is the isolated form with its own bowl, which inks far more.
  const std::string font = "font-family='Noto Naskh Arabic'";
  const Picture joined = Line(font, "\xd8\xa8\xd8\xa8\xd8\xa8");
  const Picture isolated = Line(font, "\xd8\xa8 \xd8\xa8 \xd8\xa8");
  ASSERT_GT(Ink(joined), 100) << "drew no text";
  EXPECT_LT(InkWidth(joined, 0, 60) * 10, InkWidth(isolated, 0, 60) * 7);
}

TEST_F(ShapedText, FontKerningNoneSetsPairsApart) {
  const std::string font = "font-family='Noto Sans'";
  const Picture kerned = Line(font, "AVAVAV");
  const Picture apart = Line(font + " style='font-kerning: none'", "AVAVAV");
  ASSERT_GT(Ink(kerned), 100) << "drew no text";
  EXPECT_GT(InkWidth(apart, 0, 60) - InkWidth(kerned, 0, 60), 4);
}

}  // namespace
