// Links and white space in text through the library: an <a> inside text is
// a span of it (drawn, anchored with the rest), an <a> elsewhere a group;
// a collapsed space at the end of the text counts in no anchored width.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <cstdint>
#include <string>

namespace {

struct Columns {
  int left = -1, right = -1;  // the first and last column with ink, -1 for none
};

// The columns with ink of the drawing at 200 x 100 on white.
Columns Ink(const std::string& body) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>" + body + "</svg>";
  auto document = lunasvg::Document::loadFromData(svg);
  Columns columns;
  if (!document) return columns;
  lunasvg::Bitmap bitmap = document->renderToBitmap(200, 100, 0xffffffff);
  for (int x = 0; x < 200; ++x) {
    for (int y = 0; y < 100; ++y) {
      if (bitmap.data()[y * bitmap.stride() + x * 4] < 128) {
        if (columns.left < 0) columns.left = x;
        columns.right = x;
        break;
      }
    }
  }
  return columns;
}

std::string Anchored(const std::string& content, const std::string& space = "default") {
  return "<text x='100' y='60' font-family='DejaVu Sans' font-size='40' text-anchor='middle'"
         " xml:space='" + space + "'>" + content + "</text>";
}

TEST(TextLinks, ALinkInsideTextIsDrawnAsASpanOfIt) {
  const Columns plain = Ink(Anchored("Link"));
  ASSERT_GE(plain.left, 0);
  for (const char* content : {"<a href='#x'>Link</a>", "<tspan><a href='#x'>Link</a></tspan>",
                              "<a href='#x'><tspan>Link</tspan></a>", "L<a href='#x'>in</a>k"}) {
    const Columns link = Ink(Anchored(content));
    EXPECT_EQ(link.left, plain.left) << content;
    EXPECT_EQ(link.right, plain.right) << content;
  }
}

TEST(TextLinks, ALinkOutsideTextIsAGroup) {
  const Columns group = Ink("<a href='#x'><rect x='20' y='20' width='30' height='30'/></a>");
  EXPECT_EQ(group.left, 20);
  EXPECT_EQ(group.right, 49);
}

TEST(TextLinks, ASpaceAtTheEndCountsInNoAnchoredWidth) {
  const Columns plain = Ink(Anchored("II"));
  ASSERT_GE(plain.left, 0);
  for (const char* content : {"II ", "<tspan>II</tspan>\n    ", "<a href='#x'>II</a>\n  ",
                              "<tspan>II\n</tspan>\n"}) {
    const Columns spaced = Ink(Anchored(content));
    EXPECT_EQ(spaced.left, plain.left) << content;
    EXPECT_EQ(spaced.right, plain.right) << content;
  }
  // A preserved space is text: the anchored width holds it.
  EXPECT_LT(Ink(Anchored("II ", "preserve")).left, plain.left - 3);
}

}  // namespace
