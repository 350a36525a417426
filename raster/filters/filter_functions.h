// The CSS filter functions a `filter` property may list (blur(),
// drop-shadow(), brightness(), contrast(), grayscale(), hue-rotate(),
// invert(), opacity(), saturate(), sepia()), each read into the filter
// primitive Filter Effects defines it as, so that the engine draws a list
// of them as it draws a <filter>. Platform-free; nothing here draws.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "lunasvg_hooks/filter_hooks.h"

// What a property's list comes to. The primitives work in sRGB, as filter
// functions do, each on the one before it (the first on the element); their
// attribute views show `text`, so the list is not copied.
struct FilterFunctionList {
  std::string_view url;  // the id of a url(#id) ahead of the functions, if any
  std::vector<dorpane::FilterNode> primitives;
  float reachX = 0;  // how far the functions spread what they filter, user units
  float reachY = 0;
  std::deque<std::string> text;
};

enum class FunctionsRead {
  kNone,       // no functions: none, a url(#id) alone, or nothing
  kFunctions,  // a list the engine draws
  kInvalid,    // a list CSS refuses (an unknown function, a bad value): no filter
};

// currentColor is the element's `color`; readColor reads any other colour
// (null: any word that is not a length is taken as black, enough for the
// reach). Lengths in em and ex are of fontSize. A second url(#id), or a url
// after a function, is not drawn: kNone, so that the first filter alone is.
FunctionsRead ReadFilterFunctions(std::string_view property, float fontSize,
                                  const std::array<uint8_t, 4>& currentColor,
                                  dorpane::ReadColor readColor, FilterFunctionList& list);
