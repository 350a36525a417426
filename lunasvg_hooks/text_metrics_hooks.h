// The lines a text is laid out and decorated by, from its face's own
// tables: where its baselines lie (alignment-baseline, dominant-baseline),
// how far sub- and superscripts move (baseline-shift), and where the
// underline, overline and line-through run and how thick they are
// (text-decoration). Our lunasvg patches ask for them through the shaping
// face they already hold (text_shaping_hooks.h); only plain types cross.
//
// Every position is in pixels at the font size, y pointing down, measured
// from the alphabetic baseline, so that a position above it is negative.
#pragma once

#include <cstdint>
#include <string_view>

#include "lunasvg_hooks/text_shaping_hooks.h"

namespace dorpane {

// The values a face's tables give, in its font units (y up, as the tables
// store them), each with whether the face has it.
struct FontLineUnits {
  float unitsPerEm = 1000;
  float ascender = 0;   // above the baseline: positive
  float descender = 0;  // below it: negative
  float xHeight = 0;
  bool hasXHeight = false;
  float underlinePosition = 0;  // the underline's centre; below the baseline: negative
  float underlineThickness = 0;
  bool hasUnderline = false;
  float strikeoutPosition = 0;  // the line-through's centre, above the baseline
  float strikeoutThickness = 0;
  bool hasStrikeout = false;
  float superscriptOffset = 0;  // how far a superscript's baseline rises
  bool hasSuperscript = false;
  float subscriptOffset = 0;  // how far a subscript's baseline falls
  bool hasSubscript = false;
  // Baselines of the face's baseline table for horizontal text, when it
  // has one for them.
  float hanging = 0;
  bool hasHanging = false;
  float ideographic = 0;  // the bottom of the ideographic em box
  bool hasIdeographic = false;
  float mathematical = 0;
  bool hasMathematical = false;
};

// The same in pixels at one size, y down; what a face lacks filled in as
// text layout has long approximated it.
struct TextLineMetrics {
  float ascent = 0;   // the face's top: negative
  float descent = 0;  // its bottom: positive
  float xHeight = 0;  // the height of the x: positive
  float underline = 0;
  float underlineThickness = 0;
  float overline = 0;
  float lineThrough = 0;
  float lineThroughThickness = 0;
  float superscriptShift = 0;  // upwards: positive
  float subscriptShift = 0;    // downwards: positive
  float hanging = 0;
  float ideographic = 0;
  float mathematical = 0;
};

TextLineMetrics LineMetricsAtSize(const FontLineUnits& units, float size);

// A face's line metrics at the style's size and variation axes.
TextLineMetrics LineMetricsOf(const ShapingFace& face, const ShapingStyle& style);

enum class TextBaseline : uint8_t {
  Alphabetic,
  Ideographic,
  Hanging,
  Mathematical,
  Central,        // halfway between the face's top and bottom
  Middle,         // half the x-height above the alphabetic baseline
  TextBeforeEdge, // the face's top
  TextAfterEdge,  // the face's bottom
};

// Where the baseline lies (y down from the alphabetic one).
float BaselinePosition(TextBaseline baseline, const TextLineMetrics& metrics);

// The lines of text-decoration, as a set of bits.
enum TextDecorationLine : unsigned {
  kUnderline = 1,
  kOverline = 2,
  kLineThrough = 4,
};

// The lines a text-decoration value (the shorthand, or text-decoration-line)
// names: "none" is none; a value that is not a list of words separated by
// spaces is not valid and names none. Styles, colours and thicknesses in the
// shorthand are not lines and are passed over.
unsigned TextDecorationLinesFromCss(std::string_view value);

// The band one line (a single bit) covers, across the decorated glyphs.
struct DecorationBand {
  float top = 0;
  float bottom = 0;
};

DecorationBand DecorationBandOf(TextDecorationLine line, const TextLineMetrics& metrics);

}  // namespace dorpane
