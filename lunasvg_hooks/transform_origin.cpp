// transform-origin read for the library's paint servers (interface in
// transform_origin_hooks.h): keywords and percentages are fractions of the
// box, lengths are read without the C locale (ReadLength).
#include "lunasvg_hooks/transform_origin_hooks.h"

#include <string_view>

#include "raster/filters/length_text.h"

namespace {

enum class Side { Either, Horizontal, Vertical };

struct Part {
  Side side = Side::Either;
  bool ofTheBox = true;  // a keyword or a percentage: value is a fraction
  float value = 0.5f;    // of the box's side, else user units
  bool keyword = true;
};

bool ReadPart(std::string_view token, Part& part) {
  if (token == "left") part = {Side::Horizontal, true, 0};
  else if (token == "right") part = {Side::Horizontal, true, 1};
  else if (token == "top") part = {Side::Vertical, true, 0};
  else if (token == "bottom") part = {Side::Vertical, true, 1};
  else if (token == "center") part = {Side::Either, true, 0.5f};
  else {
    Length length;
    if (!ReadLength(token, length)) return false;
    if (length.unit == LengthUnit::Percent) part = {Side::Either, true, length.value / 100, false};
    else if (length.unit == LengthUnit::User) part = {Side::Either, false, length.value, false};
    else return false;  // em and ex need a font size no paint server has
  }
  return true;
}

float Resolve(const Part& part, float side) { return part.ofTheBox ? part.value * side : part.value; }

}  // namespace

bool dorpane_transform_origin(const char* text, size_t length, float width, float height,
                              float* x, float* y) {
  std::string_view rest(text, length);
  Part parts[2];
  int count = 0;
  for (;;) {
    const size_t start = rest.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const std::string_view token = rest.substr(0, rest.find_first_of(" \t\r\n"));
    rest.remove_prefix(token.size());
    if (count == 2) {
      // The depth: a length, which no two-dimensional transform uses.
      Length depth;
      if (!ReadLength(token, depth) || depth.unit != LengthUnit::User) return false;
      if (rest.find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
      break;
    }
    if (!ReadPart(token, parts[count])) return false;
    ++count;
  }
  if (count == 0) return false;
  Part horizontal, vertical;
  if (count == 1) {
    (parts[0].side == Side::Vertical ? vertical : horizontal) = parts[0];
  } else {
    // Two values are horizontal then vertical, unless a keyword names its
    // side: "top left" is left, top, and then both must be keywords.
    const bool swapped = parts[0].side == Side::Vertical || parts[1].side == Side::Horizontal;
    if (swapped && !(parts[0].keyword && parts[1].keyword)) return false;
    horizontal = parts[swapped ? 1 : 0];
    vertical = parts[swapped ? 0 : 1];
    if (horizontal.side == Side::Vertical || vertical.side == Side::Horizontal) return false;
  }
  *x = Resolve(horizontal, width);
  *y = Resolve(vertical, height);
  return true;
}
