// Lengths in filter attributes: each unit converted with the library's own
// factors (the expected values are written the same way), and anything that
// is not exactly one length refused, leaving the value as it was.
#include <gtest/gtest.h>

#include "raster/filters/length_text.h"

namespace {

TEST(ReadLength, ReadsEachUnitAsTheLibraryDoes) {
  const struct {
    const char* text;
    float value;
    LengthUnit unit;
  } cases[] = {
      {"12", 12, LengthUnit::User},
      {" 12px ", 12, LengthUnit::User},
      {"1in", 96, LengthUnit::User},
      {"2.54cm", 2.54f * 96.f / 2.54f, LengthUnit::User},
      {"25.4mm", 25.4f * 96.f / 25.4f, LengthUnit::User},
      {"72pt", 96, LengthUnit::User},
      {"6pc", 96, LengthUnit::User},
      {"-1.5em", -1.5f, LengthUnit::Em},
      {"2ex", 2, LengthUnit::Ex},
      {"50%", 50, LengthUnit::Percent},
      {"1e1mm", 10.f * 96.f / 25.4f, LengthUnit::User},
  };
  for (const auto& c : cases) {
    Length length;
    ASSERT_TRUE(ReadLength(c.text, length)) << c.text;
    EXPECT_FLOAT_EQ(length.value, c.value) << c.text;
    EXPECT_EQ(length.unit, c.unit) << c.text;
  }
}

TEST(ReadLength, RefusesWhatIsNotOneLength) {
  for (const char* text : {"", "px", "abc", "10 px", "10qq", "10%%", "1e", "5 6", "10m", "3e"}) {
    Length length{7, LengthUnit::Em};
    EXPECT_FALSE(ReadLength(text, length)) << text;
    EXPECT_EQ(length.value, 7) << text;
  }
}

}  // namespace
