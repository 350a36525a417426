// Which text nodes of a text are shaped together (for our lunasvg patch
// 0071-shaping-across-elements). A browser shapes the text of a line across
// the inline elements it is split into wherever the font and its features
// stay the same, so a kerning pair or a ligature split by a <tspan> still
// forms; shaping each node alone lost them. Plain types only: the library
// describes each node by its characters' range in the whole text, its face
// and its shaping style.
#pragma once

#include <cstddef>
#include <vector>

#include "lunasvg_hooks/text_shaping_hooks.h"

namespace dorpane {

// A text node, or the part of one from a character an absolute x or y
// places on: the characters [start, end) of the whole text, the face it is
// drawn in (compared by address only; null when it has none) and how it is
// shaped. A browser shapes no pair across a character it places anew, so a
// piece that starts at one (`placed`) joins no run before it.
struct TextPiece {
  size_t start = 0;
  size_t end = 0;
  const void* face = nullptr;
  const ShapingStyle* style = nullptr;
  bool placed = false;
};

// A run shaped at once: the characters [start, end), in the face and style
// of its first piece.
struct TextRun {
  size_t start = 0;
  size_t end = 0;
  size_t firstPiece = 0;
};

// Whether two styles shape alike: the same size, direction, script,
// language, features (over the same ranges) and axes.
bool ShapeAlike(const ShapingStyle& a, const ShapingStyle& b);

// The runs of the pieces, in their order: a piece joins the run before it
// when it follows it without a gap, is not placed anew, and has its face and
// a style that shapes alike. runOfPiece[i] is the index of piece i's run. A piece without a
// face starts a run of its own.
std::vector<TextRun> GroupTextRuns(const TextPiece* pieces, size_t count, std::vector<size_t>& runOfPiece);

// The glyphs of a shaped run that stand for its characters [begin, end)
// (in code units from the run's start), placed from a pen at 0 in the run's
// visual order into `placed`; returns their advance. Clusters rise along a
// left-to-right run and fall along a right-to-left one, as HarfBuzz keeps
// them, so those glyphs are one stretch, found by bisection: a run split
// into a fragment per character costs its length, not its square.
float PlaceGlyphs(const std::vector<ShapedGlyph>& run, size_t begin, size_t end,
                  std::vector<PlacedGlyph>& placed);

}  // namespace dorpane
