// The text runs shaped at once (interface in text_runs.h).
#include "lunasvg_hooks/text_runs.h"

#include <algorithm>

namespace dorpane {

namespace {

// Merges neighbouring text pieces into runs to be shaped together, and cuts a shaped run's glyphs
// back into character ranges. GroupTextRuns compares each piece with the first piece of the latest
// run and notes in runOfPiece where it went. PlaceGlyphs counts characters from the run's start,
// while pieces and runs count from the start of the whole text.
bool SameFeature(const FontFeature& a, const FontFeature& b) {
  return a.tag == b.tag && a.value == b.value && a.start == b.start && a.end == b.end;
}

bool SameVariation(const FontVariation& a, const FontVariation& b) {
  return a.tag == b.tag && a.value == b.value;
}

// Order counts: the same entries listed in another order compare as different.
template <typename T, typename Same>
bool SameList(const std::vector<T>& a, const std::vector<T>& b, Same same) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}

}  // namespace

bool ShapeAlike(const ShapingStyle& a, const ShapingStyle& b) {
  return a.size == b.size && a.direction == b.direction && a.script == b.script &&
         a.language == b.language && SameList(a.features, b.features, SameFeature) &&
         SameList(a.variations, b.variations, SameVariation);
}

std::vector<TextRun> GroupTextRuns(const TextPiece* pieces, size_t count, std::vector<size_t>& runOfPiece) {
  std::vector<TextRun> runs;
  runOfPiece.assign(count, 0);
  for (size_t i = 0; i < count; ++i) {
    const TextPiece& piece = pieces[i];
    if (!runs.empty()) {
      TextRun& last = runs.back();
      const TextPiece& first = pieces[last.firstPiece];
      // The styles are read last, so a piece without a face never has its style dereferenced here.
      // Pieces [0, 3) and [3, 5) that pass become one run [0, 5).
      if (!piece.placed && piece.face != nullptr && piece.face == first.face && last.end == piece.start &&
          ShapeAlike(*piece.style, *first.style)) {
        last.end = piece.end;
        runOfPiece[i] = runs.size() - 1;
        continue;
      }
    }
    runs.push_back({piece.start, piece.end, i});
    runOfPiece[i] = runs.size() - 1;
  }
  return runs;
}

float PlaceGlyphs(const std::vector<ShapedGlyph>& run, size_t begin, size_t end,
                  std::vector<PlacedGlyph>& placed) {
  placed.clear();
  const bool rising = run.empty() || run.front().cluster <= run.back().cluster;
  // The bisection needs this true for a leading stretch only. With clusters 4, 3, 2, 1, 0 and the
  // range [1, 3), it holds for 4 and 3, and the glyphs taken are 2 and 1.
  auto before = [&](const ShapedGlyph& g) { return rising ? g.cluster < begin : g.cluster >= end; };
  auto inside = [&](const ShapedGlyph& g) { return g.cluster >= begin && g.cluster < end; };
  float advance = 0;
  for (auto it = std::partition_point(run.begin(), run.end(), before); it != run.end() && inside(*it); ++it) {
    // Offsets shift only this glyph; the pen moves by xAdvance alone.
    placed.push_back({it->glyph, advance + it->xOffset, it->yOffset});
    advance += it->xAdvance;
  }
  return advance;
}

}  // namespace dorpane
