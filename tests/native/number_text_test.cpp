// Numbers in filter attributes read as strtof reads them in the "C" locale
// (the oracle for every case here), without consulting the locale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "raster/filters/number_text.h"

namespace {

TEST(ReadNumber, ReadsWhatStrtofReadsInTheCLocale) {
  const struct {
    const char* text;
    float value;
    // What must stay unread: an exponent counts only with digits after it, so "1e" gives 1 and
    // leaves "e", while "7e+1x" gives 70 and leaves "x".
    const char* rest;
  } cases[] = {
      {"0.5", 0.5f, ""},
      {"  12px", 12.f, "px"},
      {"+3,4", 3.f, ",4"},
      {"-2.5e2 1", -250.f, " 1"},
      {".5%", 0.5f, "%"},
      {"5.", 5.f, ""},
      {"1e", 1.f, "e"},
      {"7e+1x", 70.f, "x"},
      {"1e39", INFINITY, ""},
      {"-1e39", -INFINITY, ""},
      {"1e999", INFINITY, ""},
      {"1e-50", 0.f, ""},
      {"inf", INFINITY, ""},
      {"-Infinity", -INFINITY, ""},
  };
  for (const auto& c : cases) {
    float value = 12345.f;
    const std::string_view rest = ReadNumber(c.text, value);
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
    char* end = nullptr;
    // Exact equality, no tolerance: both must round to the same float or overflow to the same
    // infinity.
    EXPECT_EQ(std::strtof(c.text, &end), value) << c.text;
    EXPECT_EQ(std::string_view(end), rest) << c.text;
  }
}

// NaN is unequal even to itself, so it would fail the table's EXPECT_EQ and needs isnan.
TEST(ReadNumber, NotANumberIsReadAsSuch) {
  float value = 0;
  EXPECT_EQ(ReadNumber("nan 1", value), " 1");
  EXPECT_TRUE(std::isnan(value));
}

TEST(ReadNumber, TextWithoutANumberIsLeftAsItWas) {
  for (const char* text : {"", " ", "abc", "+-1", "+", "-", ".", "e5", "%"}) {
    float value = 12345.f;
    // Leading whitespace must come back too: " " returns " ", not an empty rest.
    EXPECT_EQ(ReadNumber(text, value), text) << text;
    EXPECT_EQ(value, 12345.f) << text;
    char* end = nullptr;
    std::strtof(text, &end);
    // Compares pointers, not characters: strtof sets end to the start of the text when it converts
    // nothing.
    EXPECT_EQ(end, text) << text;
  }
}

}  // namespace
