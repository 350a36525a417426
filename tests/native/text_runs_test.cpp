// Which text nodes are shaped together (lunasvg_hooks/text_runs.h), and
// the glyphs of a fragment found in its run, and which characters stand
// upright in vertical text, over plain records.
#include <gtest/gtest.h>

#include <vector>

#include "lunasvg_hooks/text_runs.h"
#include "lunasvg_hooks/vertical_text.h"

namespace {

using dorpane::FontFeature;
using dorpane::OpenTypeTag;
using dorpane::PlacedGlyph;
using dorpane::ShapedGlyph;
using dorpane::ShapingStyle;
using dorpane::TextPiece;
using dorpane::TextRun;

TEST(ShapeAlike, ComparesEverythingThatShapes) {
  ShapingStyle base;
  base.features = {{OpenTypeTag("kern"), 0}};
  EXPECT_TRUE(dorpane::ShapeAlike(base, base));
  std::vector<ShapingStyle> others(7, base);
  others[0].size = 17;
  others[1].direction = dorpane::TextDirection::RightToLeft;
  others[2].script = "Arab";
  others[3].language = "ja";
  others[4].features = {};
  others[5].features = {{OpenTypeTag("kern"), 0, 2}};
  others[6].variations = {{OpenTypeTag("wght"), 700}};
  for (size_t i = 0; i < others.size(); ++i) {
    EXPECT_FALSE(dorpane::ShapeAlike(base, others[i])) << i;
    EXPECT_FALSE(dorpane::ShapeAlike(others[i], base)) << i;
  }
}

TEST(GroupTextRuns, JoinsNeighboursInOneFaceAndStyle) {
  const int faceA = 0, faceB = 0;
  ShapingStyle normal, bigger;
  bigger.size = 32;
  const std::vector<TextPiece> pieces = {
      {0, 2, &faceA, &normal},         // run 0
      {2, 5, &faceA, &normal},         // joins it
      {5, 6, &faceB, &normal},         // another face: run 1
      {6, 8, &faceB, &bigger},         // another size: run 2
      {9, 10, &faceB, &bigger},        // after a gap: run 3
      {10, 12, &faceB, &bigger, true}, // placed anew: run 4
      {12, 13, nullptr, &bigger},      // no face: run 5
      {13, 14, nullptr, &bigger},      // nor here: run 6
  };
  std::vector<size_t> runOf;
  const std::vector<TextRun> runs = dorpane::GroupTextRuns(pieces.data(), pieces.size(), runOf);
  ASSERT_EQ(runs.size(), 7u);
  EXPECT_EQ(runOf, (std::vector<size_t>{0, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(runs[0].start, 0u);
  EXPECT_EQ(runs[0].end, 5u);
  EXPECT_EQ(runs[0].firstPiece, 0u);
  EXPECT_EQ(runs[4].start, 10u);
  EXPECT_EQ(runs[4].firstPiece, 5u);
  EXPECT_TRUE(dorpane::GroupTextRuns(nullptr, 0, runOf).empty());
  EXPECT_TRUE(runOf.empty());
}

// A run of one glyph per cluster, or the same in right-to-left order.
std::vector<ShapedGlyph> GlyphRun(const std::vector<uint32_t>& clusters) {
  std::vector<ShapedGlyph> run;
  for (uint32_t c : clusters) run.push_back({100 + c, c, 10.f + float(c), 0, 0.5f, -1.f});
  return run;
}

TEST(PlaceGlyphs, TakesTheGlyphsOfTheCharactersFromThePen) {
  std::vector<PlacedGlyph> placed;
  // A ligature (cluster 1 stands for 1 and 2) and a left-to-right run.
  const auto ltr = GlyphRun({0, 1, 3, 4});
  EXPECT_FLOAT_EQ(dorpane::PlaceGlyphs(ltr, 1, 4, placed), 11.f + 13.f);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].glyph, 101u);
  EXPECT_FLOAT_EQ(placed[0].x, 0.5f);
  EXPECT_FLOAT_EQ(placed[0].y, -1.f);
  EXPECT_EQ(placed[1].glyph, 103u);
  EXPECT_FLOAT_EQ(placed[1].x, 11.5f);
  // The characters a ligature swallowed have no glyph of their own.
  EXPECT_FLOAT_EQ(dorpane::PlaceGlyphs(ltr, 2, 3, placed), 0.f);
  EXPECT_TRUE(placed.empty());
  // Right to left: the glyphs in visual order, the last character first.
  const auto rtl = GlyphRun({4, 3, 1, 0});
  EXPECT_FLOAT_EQ(dorpane::PlaceGlyphs(rtl, 0, 4, placed), 13.f + 11.f + 10.f);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].glyph, 103u);
  EXPECT_EQ(placed[2].glyph, 100u);
  EXPECT_FLOAT_EQ(placed[2].x, 24.5f);
  // Each character alone gives back the whole run once.
  for (const auto* run : {&ltr, &rtl}) {
    size_t glyphs = 0;
    for (size_t c = 0; c < 5; ++c) {
      dorpane::PlaceGlyphs(*run, c, c + 1, placed);
      glyphs += placed.size();
    }
    EXPECT_EQ(glyphs, run->size());
  }
  EXPECT_FLOAT_EQ(dorpane::PlaceGlyphs({}, 0, 3, placed), 0.f);
  EXPECT_TRUE(placed.empty());
}

}  // namespace

namespace {

TEST(UprightInVerticalText, TakesTheVerticalScriptsAndTheirPunctuation) {
  for (char32_t upright : {U'\u65E5', U'\u3042', U'\u30A2', U'\u3002', U'\u300C', U'\uAC00', U'\u1100',
                           U'\uFF21', U'\uFE10', U'\u00A9', U'\u00D7', U'\U0001F600', U'\U00020000', U'\uA000'})
    EXPECT_TRUE(dorpane::UprightInVerticalText(upright)) << uint32_t(upright);
  for (char32_t sideways : {U'A', U'1', U' ', U'\u0627', U'\u0915', U'\u00A8', U'\u2E7F', U'\uFF61',
                            U'\uFFEF', U'\U0001EFFF', U'\U0003FFFE', char32_t(0xD800)})
    EXPECT_FALSE(dorpane::UprightInVerticalText(sideways)) << uint32_t(sideways);
}

}  // namespace
