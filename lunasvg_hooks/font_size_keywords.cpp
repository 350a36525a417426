// Font-size keywords (interface in font_size_keywords.h).
#include "lunasvg_hooks/font_size_keywords.h"

namespace dorpane {

// Names match exactly, lower case and untrimmed; size is written only when the answer is true.
bool FontSizeKeyword(std::string_view value, float inherited, float& size) {
  static constexpr struct {
    std::string_view name;
    float pixels;
  } kAbsolute[] = {{"xx-small", 9}, {"x-small", 10}, {"small", 13},    {"medium", 16},
                   {"large", 18},   {"x-large", 24}, {"xx-large", 32}, {"xxx-large", 48}};
  for (const auto& keyword : kAbsolute) {
    if (value == keyword.name) {
      size = keyword.pixels;
      return true;
    }
  }
  if (value == "larger") {
    size = inherited * 1.2f;
    return true;
  }
  if (value == "smaller") {
    // Dividing by 1.2 undoes a larger step, up to rounding: 10 grows to 12, and 12 shrinks back to
    // 10.
    size = inherited / 1.2f;
    return true;
  }
  return false;
}

}  // namespace dorpane
