// Lengths in attribute text, read without the C locale (ReadNumber): a
// number and an optional unit, as the library reads its own lengths.
// Absolute units become user units at 96 per inch; em, ex and % stay
// relative, for the caller to resolve against the font size or a side.
#pragma once

#include <string_view>

enum class LengthUnit { User, Percent, Em, Ex };

struct Length {
  float value = 0;
  LengthUnit unit = LengthUnit::User;
};

// The whole text as one length, white space around it allowed; units px,
// mm, cm, in, pt, pc, em, ex and %. False for anything else (no number, an
// unknown unit, text after it).
bool ReadLength(std::string_view text, Length& length);
