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

std::string Svg(const std::string& body) { return "<svg>" + body + "</svg>"; }

struct MeasureCase {
  const char* what;
  std::string text;
  StructureMeasure measure;
};

TEST(MeasureStructure, FollowsTreeAndReferences) {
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
  std::string body = "<rect id='u0'/>";
  for (int i = 1; i <= levels; ++i) {
    const std::string below = "#u" + std::to_string(i - 1);
    body += "<g id='u" + std::to_string(i) + "'><use href='" + below + "'/><use href='" + below +
            "'/></g>";
  }
  return Svg(body);
}

TEST(MeasureStructure, CountsExpandedUsesWithoutExpandingThem) {
  // Level i expands to 2^(i + 2) - 3 elements: the root and levels 0 to 3
  // give 1 + 1 + 5 + 13 + 29.
  EXPECT_EQ(MeasureStructure(DoublingUses(3)).expandedElements, 49u);
  const StructureMeasure huge = MeasureStructure(DoublingUses(100));
  EXPECT_GT(huge.expandedElements, uint64_t(1) << 60);  // saturates, never wraps
}

TEST(StructureWithinLimits, EachLimitIsInclusive) {
  const StructureLimits limits = {10, 3, 100};
  const struct {
    StructureMeasure measure;
    bool within;
  } cases[] = {
      {{10, 3, 100}, true},  {{11, 3, 100}, false}, {{10, 4, 100}, false},
      {{10, 3, 101}, false}, {{0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StructureWithinLimits(c.measure, limits), c.within)
        << c.measure.depth << " " << c.measure.viewportDepth << " " << c.measure.expandedElements;
  }
}

TEST(StructureWithinLimits, RefusesHostileStructureAndKeepsRealDrawings) {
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
         std::string body;
         for (int i = 0; i < 300; ++i) {
           body += "<clipPath id='c" + std::to_string(i) + "'><rect clip-path='url(#c" +
                   std::to_string(i + 1) + ")'/></clipPath>";
         }
         return Svg(body);
       }(),
       false},
      {"100 uses of one gradient",
       Svg("<linearGradient id='g'><stop/><stop/></linearGradient>" +
           Repeat("<rect fill='url(#g)'/>", 100)),
       true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StructureWithinLimits(MeasureStructure(c.text)), c.within) << c.what;
  }
}

}  // namespace
