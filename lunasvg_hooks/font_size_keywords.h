// The font-size keywords as browsers size them (for our lunasvg patch
// 0075-font-size-keywords): the absolute sizes from xx-small to xxx-large,
// medium being the browsers' default of 16 pixels, and larger and smaller a
// step of 1.2 from the inherited size. The library read none of them, and
// fell back to its 12 pixels.
#pragma once

#include <string_view>

namespace dorpane {

// The size in pixels the keyword stands for, over the inherited size; false
// when the value is no keyword.
bool FontSizeKeyword(std::string_view value, float inherited, float& size);

}  // namespace dorpane
