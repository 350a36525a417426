// Line metrics of a face through HarfBuzz and the arithmetic over them
// (interface in text_metrics_hooks.h).
#include "lunasvg_hooks/text_metrics_hooks.h"

#include <hb-ot.h>
#include <hb.h>

#include <cctype>

#include "lunasvg_hooks/shaping_face.h"

namespace dorpane {

TextLineMetrics LineMetricsAtSize(const FontLineUnits& units, float size) {
  const float em = units.unitsPerEm > 0 ? units.unitsPerEm : 1000;
  const float k = size / em;
  TextLineMetrics m;
  m.ascent = -units.ascender * k;
  m.descent = -units.descender * k;
  m.xHeight = units.hasXHeight && units.xHeight > 0 ? units.xHeight * k : size / 2;
  // A face without its own lines gets them where faces usually put them:
  // the underline a tenth of an em below the baseline, a twentieth thick,
  // the line-through halfway up the x-height.
  const bool underlined = units.hasUnderline && units.underlineThickness > 0;
  m.underline = underlined ? -units.underlinePosition * k : size / 10;
  m.underlineThickness = underlined ? units.underlineThickness * k : size / 20;
  m.overline = m.ascent;
  const bool struck = units.hasStrikeout && units.strikeoutThickness > 0;
  m.lineThrough = struck ? -units.strikeoutPosition * k : -m.xHeight / 2;
  m.lineThroughThickness = struck ? units.strikeoutThickness * k : m.underlineThickness;
  // Where the face does not say how far scripts move, a third of an em up
  // and a fifth down, as browsers move them.
  m.superscriptShift =
      units.hasSuperscript && units.superscriptOffset > 0 ? units.superscriptOffset * k : size / 3;
  m.subscriptShift =
      units.hasSubscript && units.subscriptOffset > 0 ? units.subscriptOffset * k : size / 5;
  // Without a baseline table: the hanging baseline at four fifths of the
  // ascent, the ideographic one at the bottom of the face, the
  // mathematical one halfway up the ascent.
  m.hanging = units.hasHanging ? -units.hanging * k : m.ascent * 0.8f;
  m.ideographic = units.hasIdeographic ? -units.ideographic * k : m.descent;
  m.mathematical = units.hasMathematical ? -units.mathematical * k : m.ascent / 2;
  return m;
}

namespace {

bool Position(hb_font_t* font, hb_ot_metrics_tag_t tag, float& value) {
  hb_position_t position = 0;
  if (!hb_ot_metrics_get_position(font, tag, &position)) return false;
  value = float(position);
  return true;
}

bool Baseline(hb_font_t* font, hb_ot_layout_baseline_tag_t tag, float& value) {
  hb_position_t position = 0;
  if (!hb_ot_layout_get_baseline(font, tag, HB_DIRECTION_LTR, HB_OT_TAG_DEFAULT_SCRIPT,
                                 HB_OT_TAG_DEFAULT_LANGUAGE, &position))
    return false;
  value = float(position);
  return true;
}

}  // namespace

TextLineMetrics LineMetricsOf(const ShapingFace& face, const ShapingStyle& style) {
  hb_font_t* font = ShapingFont(face, style);
  FontLineUnits u;
  u.unitsPerEm = face.unitsPerEm;
  hb_font_extents_t extents{};
  hb_font_get_h_extents(font, &extents);
  u.ascender = float(extents.ascender);
  u.descender = float(extents.descender);
  // HarfBuzz measures the x where the face does not give its height.
  hb_position_t x = 0;
  hb_ot_metrics_get_position_with_fallback(font, HB_OT_METRICS_TAG_X_HEIGHT, &x);
  u.xHeight = float(x);
  u.hasXHeight = true;
  u.hasUnderline = Position(font, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, u.underlinePosition) &&
                   Position(font, HB_OT_METRICS_TAG_UNDERLINE_SIZE, u.underlineThickness);
  u.hasStrikeout = Position(font, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, u.strikeoutPosition) &&
                   Position(font, HB_OT_METRICS_TAG_STRIKEOUT_SIZE, u.strikeoutThickness);
  u.hasSuperscript = Position(font, HB_OT_METRICS_TAG_SUPERSCRIPT_EM_Y_OFFSET, u.superscriptOffset);
  // The table stores the subscript's drop as a positive distance.
  u.hasSubscript = Position(font, HB_OT_METRICS_TAG_SUBSCRIPT_EM_Y_OFFSET, u.subscriptOffset);
  u.hasHanging = Baseline(font, HB_OT_LAYOUT_BASELINE_TAG_HANGING, u.hanging);
  u.hasIdeographic = Baseline(font, HB_OT_LAYOUT_BASELINE_TAG_IDEO_EMBOX_BOTTOM_OR_LEFT, u.ideographic);
  u.hasMathematical = Baseline(font, HB_OT_LAYOUT_BASELINE_TAG_MATH, u.mathematical);
  hb_font_destroy(font);
  return LineMetricsAtSize(u, style.size);
}

float BaselinePosition(TextBaseline baseline, const TextLineMetrics& m) {
  switch (baseline) {
    case TextBaseline::Alphabetic: return 0;
    case TextBaseline::Ideographic: return m.ideographic;
    case TextBaseline::Hanging: return m.hanging;
    case TextBaseline::Mathematical: return m.mathematical;
    case TextBaseline::Central: return (m.ascent + m.descent) / 2;
    case TextBaseline::Middle: return -m.xHeight / 2;
    case TextBaseline::TextBeforeEdge: return m.ascent;
    case TextBaseline::TextAfterEdge: return m.descent;
  }
  return 0;
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool SameWord(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(word[i])) != keyword[i]) return false;
  return true;
}

}  // namespace

unsigned TextDecorationLinesFromCss(std::string_view value) {
  unsigned lines = 0;
  size_t i = 0;
  while (i < value.size()) {
    if (IsSpace(value[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    // A colour's function keeps its spaces: rgb(0, 128, 0) is one word.
    int depth = 0;
    while (end < value.size() && (depth > 0 || !IsSpace(value[end]))) {
      if (value[end] == '(') ++depth;
      if (value[end] == ')' && depth > 0) --depth;
      if (value[end] == ',' && depth == 0) return 0;
      ++end;
    }
    const std::string_view word = value.substr(i, end - i);
    if (SameWord(word, "underline")) lines |= kUnderline;
    if (SameWord(word, "overline")) lines |= kOverline;
    if (SameWord(word, "line-through")) lines |= kLineThrough;
    i = end;
  }
  return lines;
}

DecorationBand DecorationBandOf(TextDecorationLine line, const TextLineMetrics& m) {
  float centre = m.underline;
  float thickness = m.underlineThickness;
  if (line == kOverline) centre = m.overline;
  if (line == kLineThrough) {
    centre = m.lineThrough;
    thickness = m.lineThroughThickness;
  }
  return {centre - thickness / 2, centre + thickness / 2};
}

}  // namespace dorpane
