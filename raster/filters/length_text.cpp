// The factors are the library's own (value * 96 / 25.4 for mm and so on),
// written in the same order, so that a length reads to the same float in
// our attributes as in the library's.
#include "raster/filters/length_text.h"

#include "raster/filters/number_text.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// False for an unknown unit.
bool ApplyUnit(std::string_view unit, Length& length) {
  constexpr float dpi = 96.f;
  const float value = length.value;
  if (unit.empty() || unit == "px") return true;
  if (unit == "%") length.unit = LengthUnit::Percent;
  else if (unit == "em") length.unit = LengthUnit::Em;
  else if (unit == "ex") length.unit = LengthUnit::Ex;
  else if (unit == "pc") length.value = value * dpi / 6.f;
  else if (unit == "pt") length.value = value * dpi / 72.f;
  else if (unit == "in") length.value = value * dpi;
  else if (unit == "cm") length.value = value * dpi / 2.54f;
  else if (unit == "mm") length.value = value * dpi / 25.4f;
  else return false;
  return true;
}

}  // namespace

bool ReadLength(std::string_view text, Length& length) {
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  Length read;
  const std::string_view unit = ReadNumber(text, read.value);
  if (unit.size() == text.size() || !ApplyUnit(unit, read)) return false;
  length = read;
  return true;
}
