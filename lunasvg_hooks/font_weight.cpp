// Font weights as browsers compute and match them (interface in
// font_weight_hooks.h).
#include "lunasvg_hooks/font_weight_hooks.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string_view Trimmed(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.front() == '\n' ||
                            value.front() == '\r'))
    value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\n' ||
                            value.back() == '\r'))
    value.remove_suffix(1);
  return value;
}

// A number from 1 to 1000 written in full ("550", "100.5"), or 0.
int Number(std::string_view value) {
  if (value.empty() || value.size() > 16) return 0;
  // Digits and dots only, which keeps out the signs, exponents, hex and "nan" that strtod would
  // accept.
  for (char c : value)
    if ((c < '0' || c > '9') && c != '.') return 0;
  const double number = std::strtod(std::string(value).c_str(), nullptr);
  // The range is checked before rounding, so 0.9 gives 0 rather than 1, while 100.5 gives 101.
  return number >= 1 && number <= 1000 ? int(number + 0.5) : 0;
}

int Bolder(int inherited) {
  if (inherited < 350) return 400;
  if (inherited < 550) return 700;
  if (inherited < 900) return 900;
  // From 900 up the weight is kept, since a step to 900 would make 950 lighter.
  return inherited;
}

int Lighter(int inherited) {
  if (inherited < 100) return inherited;
  if (inherited < 550) return 100;
  if (inherited < 750) return 400;
  return 700;
}

// The rank of a face's weight for the weight asked for: lower is nearer.
int Rank(int asked, int weight) {
  // Ranks fall into bands starting at 0, 1000, 2000 and 4000. Weights from 1 to 1000 differ by
  // less than 1000, so distance orders faces within a band and never carries one into the next.
  // Asked 450, a 500 face ranks 1050, a 400 face 2050 and a 600 face 4150.
  if (weight == asked) return 0;
  if (asked >= 400 && asked <= 500 && weight > asked && weight <= 500) return 1000 + weight - asked;
  const bool heavierFirst = asked > 500;
  const bool heavier = weight > asked;
  const int distance = heavier ? weight - asked : asked - weight;
  return (heavier == heavierFirst ? 2000 : 4000) + distance;
}

}  // namespace

extern "C" int dorpane_font_weight_computed(const char* value, size_t length, int inherited) {
  const std::string_view v = Trimmed(std::string_view(value, length));
  if (v == "normal") return 400;
  if (v == "bold") return 700;
  if (v == "bolder") return Bolder(inherited);
  if (v == "lighter") return Lighter(inherited);
  const int number = Number(v);
  // 0 can mean "not a number" because no accepted weight is below 1.
  return number != 0 ? number : inherited;
}

extern "C" bool dorpane_font_weight_nearer(int asked, int a, int b) {
  // The comparison is strict: of two faces with equal weight, neither is nearer.
  return Rank(asked, a) < Rank(asked, b);
}
