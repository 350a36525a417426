// Which characters stand upright in vertical text (for our lunasvg patch
// 0073-upright-vertical-text). With text-orientation: mixed, as browsers
// set vertical text by default, the characters of the scripts written
// vertically (Han, kana, Hangul, Yi, Bopomofo), the full-width forms and
// the CJK symbols and punctuation stand upright, each set on a vertical
// line with the font's vertical metrics and forms, and all others are
// turned sideways, a clockwise quarter turn, and set along the line as
// horizontal text. The ranges follow the blocks of Unicode's vertical
// orientation property whose characters are upright (U) or take a
// vertical form (Tu, Tr), block by block: the few exceptions inside a
// block are not kept apart.
#pragma once

namespace dorpane {

bool UprightInVerticalText(char32_t character);

}  // namespace dorpane
