// The structure scan's measures on small drawings, and the limits applied to
// them.
#include "raster/structure_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Repeat(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// The wrapper is itself an element: it adds one to the depth, the viewport depth and the element
// count of `body`, so the expected numbers include it.
std::string Svg(const std::string& body) { return "<svg>" + body + "</svg>"; }

// Three of the numbers in a StructureMeasure. The fourth, styleMatches, has a test of its own
// below.
struct Expected {
  // The longest chain of nested elements, going on through a reference into its target.
  uint32_t depth;
  // Counts the svg and symbol elements along a chain; a plain group adds nothing.
  uint32_t viewportDepth;
  // Elements in the text, plus the target's elements again for each reference that is followed.
  uint64_t expandedElements;
};

struct MeasureCase {
  const char* what;
  std::string text;
  Expected measure;
};

TEST(MeasureStructure, FollowsTreeAndReferences) {
  // A symbol reached through use: root, symbol and rect, then use with another symbol and rect,
  // make 6, and the chain svg > use > symbol > rect is 4 deep. A reference back into an element
  // still being expanded adds nothing, so the cycle of two groups is 1 + 4 + 2 = 7. Equal ids
  // resolve to the first, whose group is empty: 1 + 1 + 2 + 1 + 1 = 6.
  const MeasureCase cases[] = {
      {"empty", "", {0, 0, 0}},
      {"not markup", "hello", {0, 0, 0}},
      {"one element", "<svg/>", {1, 1, 1}},
      {"siblings", Svg("<rect/><rect/><g><rect/></g>"), {3, 1, 5}},
      {"nested groups", Svg(Repeat("<g>", 10) + Repeat("</g>", 10)), {11, 1, 11}},
      {"nested viewports", Svg("<svg><g><svg/></g></svg>"), {4, 3, 4}},
      {"symbol through use", Svg("<symbol id='s'><rect/></symbol><use href='#s'/>"), {4, 2, 6}},
      {"use of a group", Svg("<g id='a'><rect/><rect/></g><use xlink:href='#a'/>"), {4, 1, 8}},
      {"use of a missing id", Svg("<use href='#nowhere'/>"), {2, 1, 2}},
      {"the first of two equal ids", Svg("<g id='a'/><g id='a'><rect/></g><use href='#a'/>"),
       {3, 1, 6}},
      {"clip-path attribute", Svg("<clipPath id='c'><rect/></clipPath><rect clip-path='url(#c)'/>"),
       {4, 1, 6}},
      {"mask in a style attribute", Svg("<mask id='m'/><rect style='mask: url( \"#m\" )'/>"),
       {3, 1, 4}},
      {"two references in one value", Svg("<g id='a'/><rect fill='url(#a)' stroke='url(#a)'/>"),
       {3, 1, 5}},
      {"a cycle is not followed", Svg("<g id='a'><use href='#a'/></g>"), {3, 1, 3}},
      {"a reference cycle between two", Svg("<g id='a'><use href='#b'/></g><g id='b'><use href='#a'/></g>"),
       {5, 1, 7}},
      {"comments, CDATA, instructions and DOCTYPE are skipped",
       "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x '<g>'>]>" +
           Svg("<!-- <g><g> --><![CDATA[<g><g>]]><g/>"),
       {2, 1, 2}},
      {"unclosed elements count as open", "<svg><g><g>", {3, 1, 3}},
      {"stray end tags", "</g></g><svg/>", {1, 1, 1}},
      {"a tag that never ends", "<svg><g id='a", {2, 1, 2}},
      {"quoted '>' inside a value", Svg("<g title='a>b'><rect/></g>"), {3, 1, 3}},
      {"top-level elements each count", "<svg/><svg><g/></svg>", {2, 1, 3}},
      {"character references in a reference", Svg("<g id='a'/><use href='&#35;&#x61;'/>"),
       {3, 1, 4}},
      {"character references in an id", Svg("<g id='&#97;'><rect/></g><use href='#a'/>"),
       {4, 1, 6}},
      {"a malformed reference ends the value", Svg("<g id='a'/><use href='#a&bogus;b'/>"),
       {3, 1, 4}},
  };
  for (const MeasureCase& c : cases) {
    const StructureMeasure m = MeasureStructure(c.text);
    EXPECT_EQ(m.depth, c.measure.depth) << c.what;
    EXPECT_EQ(m.viewportDepth, c.measure.viewportDepth) << c.what;
    EXPECT_EQ(m.expandedElements, c.measure.expandedElements) << c.what;
  }
}

// Each level holds two uses of the level below.
std::string DoublingUses(int levels) {
  // Level 0 is a single rectangle. Each level adds one group and two uses to the text but more
  // than doubles the expansion: 3 + 2 * 1 = 5, then 3 + 2 * 5 = 13.
  std::string body = "<rect id='u0'/>";
  for (int i = 1; i <= levels; ++i) {
    const std::string below = "#u" + std::to_string(i - 1);
    body += "<g id='u" + std::to_string(i) + "'><use href='" + below + "'/><use href='" + below +
            "'/></g>";
  }
  return Svg(body);
}

// A clip path, a rectangle it clips with, and a style sheet.
std::string Styled(const std::string& sheet, const std::string& rect) {
  // `rect` should be a single element: the totals expected below assume six elements in all.
  return Svg("<style>" + sheet + "</style><clipPath id='c'><rect/><rect/></clipPath>" + rect);
}

TEST(MeasureStructure, FollowsReferencesMadeByStyleSheets) {
  // With the clip path applied, the rectangle expands to 1 + 3 elements and
  // the chain svg > rect > clipPath > rect is 4 deep; the root, the style,
  // the clip path's 3 and the rectangle's 4 make 9. Unapplied: 3 deep, 6.
  // A rule for every element also applies the clip path to the root and
  // the style: 15.
  const MeasureCase cases[] = {
      {"by id", Styled("#r { clip-path: url(#c) }", "<rect id='r'/>"), {4, 1, 9}},
      {"by class among others", Styled(".x{clip-path:url(#c)}", "<rect class='a x b'/>"), {4, 1, 9}},
      {"by element name", Styled("rect{clip-path:url(#c)}", "<rect/>"), {4, 1, 9}},
      {"<a> is read as <g>", Styled("g{clip-path:url(#c)}", "<a/>"), {4, 1, 9}},
      {"in a selector list", Styled("ellipse, #r{clip-path:url(#c)}", "<rect id='r'/>"),
       {4, 1, 9}},
      {"the subject after a combinator", Styled("svg > #r{clip-path:url(#c)}", "<rect id='r'/>"),
       {4, 1, 9}},
      {"an unmatched selector", Styled("#q{clip-path:url(#c)}", "<rect id='r'/>"), {3, 1, 6}},
      {"a universal selector matches everything",
       Styled("*{clip-path:url(#c)}", "<rect/>"), {4, 1, 15}},
      {"an attribute selector matches everything",
       Styled("[id=r]{clip-path:url(#c)}", "<rect id='r'/>"), {4, 1, 15}},
      {"a :not() argument is not the subject",
       Styled("rect:not(#q){clip-path:url(#c)}", "<rect id='r'/>"), {4, 1, 9}},
      {"in a CDATA section", Styled("<![CDATA[#r{clip-path:url(#c)}]]>", "<rect id='r'/>"),
       {4, 1, 9}},
      {"in an XML comment, which the library reads as style text",
       Styled("<!-- #r{clip-path:url(#c)} -->", "<rect id='r'/>"), {4, 1, 9}},
      {"inside a CSS comment", Styled("/* #r{clip-path:url(#c)} */", "<rect id='r'/>"),
       {3, 1, 6}},
      {"after an unclosed CSS comment", Styled("/* #r{clip-path:url(#c)}", "<rect id='r'/>"),
       {3, 1, 6}},
      {"with character references", Styled("&#35;r{clip-path:url(&#35;c)}", "<rect id='r'/>"),
       {4, 1, 9}},
      {"text outside <style> is no style sheet",
       Svg("<text>#r{clip-path:url(#c)}</text><clipPath id='c'/><rect id='r'/>"),
       {2, 1, 4}},
  };
  for (const MeasureCase& c : cases) {
    const StructureMeasure m = MeasureStructure(c.text);
    // Viewport depth is 1 in each of these cases and is not compared.
    EXPECT_EQ(m.depth, c.measure.depth) << c.what;
    EXPECT_EQ(m.expandedElements, c.measure.expandedElements) << c.what;
  }
}

TEST(MeasureStructure, CountsEverySelectorAgainstEveryElement) {
  const struct {
    const char* what;
    std::string sheet;
    // What the scan should count for the sheet. The at-rule counts once, and the rule inside it is
    // not added.
    uint64_t selectors;
  } cases[] = {
      {"no style sheet", "", 0},
      {"one rule", "rect{fill:red}", 1},
      {"a selector list counts each selector", "rect, circle,#a{fill:red}", 3},
      {"rules without declarations", "a{} b{}", 2},
      {"an at-rule counts as one", "@media print{rect{fill:red}}", 1},
  };
  for (const auto& c : cases) {
    // The root, the style, the clip path with its two rectangles, one more.
    const StructureMeasure m = MeasureStructure(Styled(c.sheet, "<rect/>"));
    // The measure is a product, not a count of real matches: three selectors against six elements
    // make 18, though the drawing has no circle.
    EXPECT_EQ(m.styleMatches, c.selectors * 6) << c.what;
  }
}

TEST(MeasureStructure, CountsExpandedUsesWithoutExpandingThem) {
  // Level i expands to 2^(i + 2) - 3 elements: the root and levels 0 to 3
  // give 1 + 1 + 5 + 13 + 29.
  EXPECT_EQ(MeasureStructure(DoublingUses(3)).expandedElements, 49u);
  // One hundred levels would expand to more than 2^102 elements. The call can return only because
  // a target is not walked again for each use, and the total cannot fit in 64 bits.
  const StructureMeasure huge = MeasureStructure(DoublingUses(100));
  EXPECT_GT(huge.expandedElements, uint64_t(1) << 60);  // saturates, never wraps
}

TEST(StructureWithinLimits, EachLimitIsInclusive) {
  // In order: depth, viewport depth, expanded elements, style matches.
  const StructureLimits limits = {10, 3, 100, 1000};
  // Each refused case exceeds one limit by one and sits exactly on the other three, so the limits
  // are tested separately.
  const struct {
    StructureMeasure measure;
    bool within;
  } cases[] = {
      {{10, 3, 100, 1000}, true},  {{11, 3, 100, 1000}, false}, {{10, 4, 100, 1000}, false},
      {{10, 3, 101, 1000}, false}, {{10, 3, 100, 1001}, false}, {{0, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StructureWithinLimits(c.measure, limits), c.within)
        << c.measure.depth << " " << c.measure.viewportDepth << " " << c.measure.expandedElements
        << " " << c.measure.styleMatches;
  }
}

TEST(StructureWithinLimits, RefusesHostileStructureAndKeepsRealDrawings) {
  // The root counts, so 255 groups make a depth of 256. Thirteen doublings expand to 65,491
  // elements and fourteen to 131,024. In the two cases with rules for #e, 2,500 selectors against
  // 19,992 elements are 49,980,000 matches and pass, while 20,000 against 40,002 are 800,040,000
  // and do not.
  const struct {
    const char* what;
    std::string text;
    bool within;
  } cases[] = {
      {"256 nested groups in the root", Svg(Repeat("<g>", 255) + Repeat("</g>", 255)), true},
      {"257 nested groups in the root", Svg(Repeat("<g>", 256) + Repeat("</g>", 256)), false},
      {"8 nested viewports", Repeat("<svg>", 8) + Repeat("</svg>", 8), true},
      {"9 nested viewports", Repeat("<svg>", 9) + Repeat("</svg>", 9), false},
      {"uses doubling 13 times (65,500)", DoublingUses(13), true},
      {"uses doubling 14 times (131,000)", DoublingUses(14), false},
      {"a chain of 300 clip paths",
       [] {
         // The markup is only three elements deep, but each clip path's rectangle refers to the
         // next clip path. Following the links gives 1 + 2 * 300 = 601 levels, which a limit on
         // written nesting alone would miss. The last rectangle names c300, which does not exist,
         // and the chain ends there.
         std::string body;
         for (int i = 0; i < 300; ++i) {
           body += "<clipPath id='c" + std::to_string(i) + "'><rect clip-path='url(#c" +
                   std::to_string(i + 1) + ")'/></clipPath>";
         }
         return Svg(body);
       }(),
       false},
      {"a chain of 300 clip paths made by a style sheet",
       [] {
         // The same chain with the links moved out of the rectangles: the rule for #e5 gives
         // rectangle e5 the clip path c6. The depth shows only when the sheet is joined with the
         // ids.
         std::string sheet, body;
         for (int i = 0; i < 300; ++i) {
           sheet += "#e" + std::to_string(i) + "{clip-path:url(#c" + std::to_string(i + 1) + ")}";
           body += "<clipPath id='c" + std::to_string(i) + "'><rect id='e" + std::to_string(i) +
                   "'/></clipPath>";
         }
         return Svg("<style>" + sheet + "</style>" + body);
       }(),
       false},
      {"style rules matching a million elements", Svg("<style>" + Repeat("*{fill:url(#g)}", 20) +
                                                      "</style>" + Repeat("<rect/>", 50000)),
       false},
      {"2,500 style rules over 20,000 elements", Svg("<style>" + Repeat("#e{fill:red}", 2500) +
                                                     "</style>" + Repeat("<rect/>", 19990)),
       true},
      {"20,000 style rules over 40,000 elements",
       Svg("<style>" + Repeat("#e{fill:red}", 20000) + "</style>" + Repeat("<rect/>", 40000)),
       false},
      {"100 uses of one gradient",
       Svg("<linearGradient id='g'><stop/><stop/></linearGradient>" +
           Repeat("<rect fill='url(#g)'/>", 100)),
       true},
  };
  for (const auto& c : cases) {
    // No limits are passed, so this runs against the defaults of StructureWithinLimits.
    EXPECT_EQ(StructureWithinLimits(MeasureStructure(c.text)), c.within) << c.what;
  }
}

}  // namespace
