// Upright characters of vertical text (interface in vertical_text.h).
#include "lunasvg_hooks/vertical_text.h"

#include <algorithm>
#include <iterator>

namespace dorpane {

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Sorted, without overlaps.
constexpr Range kUpright[] = {
    {0x00A7, 0x00A7},    // section sign
    {0x00A9, 0x00A9},    // copyright sign
    {0x00AE, 0x00AE},    // registered sign
    {0x00B1, 0x00B1},    // plus-minus sign
    {0x00BC, 0x00BE},    // vulgar fractions
    {0x00D7, 0x00D7},    // multiplication sign
    {0x00F7, 0x00F7},    // division sign
    {0x1100, 0x11FF},    // Hangul Jamo
    {0x2E80, 0x2FDF},    // CJK radicals, Kangxi radicals
    {0x2FF0, 0x303F},    // ideographic description, CJK symbols and punctuation
    {0x3040, 0x31BF},    // Hiragana, Katakana, Bopomofo, Hangul compatibility Jamo, Kanbun
    {0x31C0, 0x9FFF},    // CJK strokes to CJK unified ideographs
    {0xA000, 0xA4CF},    // Yi
    {0xA960, 0xA97F},    // Hangul Jamo extended A
    {0xAC00, 0xD7FF},    // Hangul syllables, Jamo extended B
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE10, 0xFE1F},    // vertical forms
    {0xFE30, 0xFE6F},    // CJK compatibility forms, small form variants
    {0xFF00, 0xFF60},    // full-width forms
    {0xFFE0, 0xFFE7},    // full-width signs
    {0x1F000, 0x1FAFF},  // game tiles, enclosed supplements, pictographs and emoji
    {0x20000, 0x3FFFD},  // CJK ideographs of the supplementary planes
};

}  // namespace

bool UprightInVerticalText(char32_t character) {
  const Range* end = std::end(kUpright);
  const Range* range = std::lower_bound(std::begin(kUpright), end, character,
                                        [](const Range& r, char32_t c) { return r.last < c; });
  return range != end && range->first <= character;
}

}  // namespace dorpane
