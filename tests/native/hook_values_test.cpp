// The values our lunasvg patches leave to the hooks to work out from plain
// text and numbers: style sheet text without its comments, which <style>
// types are CSS, the order paint-order names, whether a systemLanguage
// list names the user's language (English in native builds), the distance a
// scan converter's edges travel that its work is charged by, and the
// growth of plutovg's arrays, which must fail as an allocation rather than
// wrap.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "lunasvg_hooks/allocation_hooks.h"
#include "lunasvg_hooks/budget_hooks.h"
#include "lunasvg_hooks/css_text.h"
#include "lunasvg_hooks/language_hooks.h"
#include "lunasvg_hooks/paint_order.h"

namespace {

TEST(CssText, CommentsGoInOnePassAsIfErasedInTurn) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"p{fill:red}", "p{fill:red}"},
      {"p{}/* x */q{}", "p{}q{}"},
      {"a/**/b/***/c", "abc"},
      // Never closed: to the end, also where the opener's '*' could close it.
      {"a/*b", "a"},
      {"a/*/b", "a"},
      {"/*", ""},
      // A '/' before a removed comment and a '*' after it open another.
      {"//**/*x*/y", "y"},
      {"a/*x*/*b*/c", "a*b*/c"},
      {"*/ a", "*/ a"},
      {"a/", "a/"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    text.resize(dorpane_remove_css_comments(text.data(), text.size()));
    EXPECT_EQ(text, c.want) << '"' << c.text << '"';
  }
}

TEST(CssText, AStyleIsCssWithoutATypeOrAsTextCssInAnyCase) {
  const struct {
    const char* type;
    bool css;
  } cases[] = {
      {"", true},          {"text/css", true},         {" TEXT/Css\n", true},
      {"\t", true},       {"text/javascript", false}, {"text/cssx", false},
      {"text/cs", false},  {"text/ css", false},       {"css", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dorpane_is_css_type(c.type, std::string(c.type).size()), c.css) << '"' << c.type << '"';
  }
}

constexpr unsigned char F = DORPANE_PAINT_FILL, S = DORPANE_PAINT_STROKE, M = DORPANE_PAINT_MARKERS;

TEST(PaintOrder, NamedLayersFirstThenTheRestInNormalOrderAnythingElseNormal) {
  const struct {
    const char* value;
    std::array<unsigned char, 3> want;
  } cases[] = {
      {"", {F, S, M}},
      {"normal", {F, S, M}},
      {"stroke", {S, F, M}},
      {"markers", {M, F, S}},
      {"markers stroke", {M, S, F}},
      {"stroke fill markers", {S, F, M}},
      {" \tstroke\n  markers\r", {S, M, F}},
      // A layer named twice, an unknown word or another case is not a value.
      {"stroke stroke", {F, S, M}},
      {"stroke fil", {F, S, M}},
      {"Stroke", {F, S, M}},
      {"stroke,fill", {F, S, M}},
      {"normal stroke", {F, S, M}},
  };
  for (const auto& c : cases) {
    std::array<unsigned char, 3> order = {9, 9, 9};
    dorpane_paint_order(c.value, std::string(c.value).size(), order.data());
    EXPECT_EQ(order, c.want) << '"' << c.value << '"';
  }
}

TEST(PaintOrder, ReadsOnlyTheLengthGiven) {
  const char text[] = "stroke markers";
  std::array<unsigned char, 3> order{};
  dorpane_paint_order(text, 6, order.data());
  EXPECT_EQ(order, (std::array<unsigned char, 3>{S, F, M}));
}

TEST(UserLanguage, AListNamesTheUserByTheTagsPrimaryPartInAnyCase) {
  const struct {
    const char* list;
    bool listed;
  } cases[] = {
      {"en", true},         {"en-GB", true},       {"EN-us", true},       {"fr, en", true},
      {" de ,\ten-AU ", true}, {"fr", false},      {"eng", false},        {"e", false},
      {"", false},          {",", false},          {"-en", false},        {"fr-en", false},
      {"de,,en", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dorpane_user_language_listed(c.list, std::string(c.list).size()), c.listed)
        << '"' << c.list << '"';
  }
  // The length bounds the list: "fr" of "fr, en" does not name English.
  EXPECT_FALSE(dorpane_user_language_listed("fr, en", 2));
}

// A closed square of side 10 pixels in 26.6 fixed point, at (x, y) pixels.
std::vector<long> Square(long x, long y, long side) {
  const long a = x * 64, b = y * 64, s = side * 64;
  return {a, b, a + s, b, a + s, b + s, a, b + s, a, b};
}

TEST(EdgePixels, TheDistanceTheEdgesTravelInsideTheClipBox) {
  const std::vector<long> square = Square(0, 0, 10);
  EXPECT_EQ(dorpane_edge_pixels(square.data(), 5, nullptr), 40u);
  const float half[] = {0, 0, 5, 5};
  EXPECT_EQ(dorpane_edge_pixels(square.data(), 5, half), 20u);
  // Geometry far outside the box is clamped onto its edge and costs little.
  const std::vector<long> far = Square(1000000, 1000000, 1000);
  const float box[] = {0, 0, 100, 100};
  EXPECT_EQ(dorpane_edge_pixels(far.data(), 5, box), 0u);
  const std::vector<long> across = {-64000000, 640, 64000000, 640};
  EXPECT_EQ(dorpane_edge_pixels(across.data(), 2, box), 100u);
  EXPECT_EQ(dorpane_edge_pixels(square.data(), 1, nullptr), 0u);
}

TEST(ArrayGrowth, DoublesFromEightAndFailsAsAnAllocationPastAnInt) {
  int capacity = 0;
  void* data = dorpane_array_grow(nullptr, &capacity, 3, sizeof(int));
  EXPECT_EQ(capacity, 8);
  data = dorpane_array_grow(data, &capacity, 9, sizeof(int));
  EXPECT_EQ(capacity, 16);
  data = dorpane_array_grow(data, &capacity, 100, sizeof(int));
  EXPECT_EQ(capacity, 128);
  static_cast<int*>(data)[127] = 1;  // the storage holds what it says
  EXPECT_THROW(dorpane_array_grow(data, &capacity, static_cast<long long>(INT_MAX) + 1, 1),
               std::bad_alloc);
  EXPECT_EQ(capacity, 128);
  EXPECT_THROW(dorpane_array_grow(data, &capacity, INT_MAX, SIZE_MAX / 1024), std::bad_alloc);
  std::free(data);
  EXPECT_THROW(dorpane_out_of_memory(), std::bad_alloc);
}

}  // namespace
