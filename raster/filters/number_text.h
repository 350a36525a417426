// Numbers in attribute text, read alike in every process. std::strtof
// follows the C locale, which any module of the host's process may set: in
// a comma locale it reads "0.5" as 0, and the thumbnail export runs on
// whatever thread the host calls it from.
#pragma once

#include <string_view>

// Reads the number at the start of text as strtof reads it in the "C"
// locale: leading white space, an optional sign, digits with an optional
// fraction and exponent, or inf, infinity or nan; past float's range,
// infinity or zero with the number's sign. Returns the text after the
// number, or text itself when no number starts there (value is then left
// as it was).
std::string_view ReadNumber(std::string_view text, float& value);
