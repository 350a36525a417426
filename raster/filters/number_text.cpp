// std::from_chars reads without a locale; it takes no plus sign and no
// leading white space, and it reports a number past float's range instead
// of saturating it, so those three are handled here.
#include "raster/filters/number_text.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// What strtof gives for a number past float's range: read as a double
// (whose rounding to float saturates), or, past a double's range too,
// infinity unless the exponent is negative.
float Saturated(const char* first, const char* last) {
  double wide = 0;
  if (std::from_chars(first, last, wide).ec == std::errc()) return static_cast<float>(wide);
  bool negativeExponent = false;
  for (const char* at = first; at + 1 < last; ++at) {
    if (*at == 'e' || *at == 'E') negativeExponent = at[1] == '-';
  }
  const float magnitude = negativeExponent ? 0.f : std::numeric_limits<float>::infinity();
  return *first == '-' ? -magnitude : magnitude;
}

}  // namespace

std::string_view ReadNumber(std::string_view text, float& value) {
  size_t start = 0;
  while (start < text.size() && IsSpace(text[start])) ++start;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return text;
  }
  float read = 0;
  const auto [end, error] = std::from_chars(first, last, read);
  if (end == first) return text;
  value = error == std::errc::result_out_of_range ? Saturated(first, end) : read;
  return text.substr(static_cast<size_t>(end - text.data()));
}
