// Lengths in filter attributes: each unit converted to user units at 96 per
// inch, and anything that is not exactly one length refused, leaving the
// value as it was.
#include <gtest/gtest.h>

#include "raster/filters/length_text.h"

namespace {

TEST(ReadLength, ReadsEachUnit) {
  // Worked out by hand from 1 in = 96 px = 2.54 cm = 25.4 mm = 72 pt = 6 pc:
  // 1 pt = 96 / 72 = 4/3 px, 1 pc = 16 px, and 1 cm = 96 / 2.54 px, so
  // 1 cm = 37.795276 px, 10 mm the same, 3 cm = 113.385827 px.
  const struct {
    const char* text;
    float value;
    LengthUnit unit;
  } cases[] = {
      {"12", 12, LengthUnit::User},
      {" 12px ", 12, LengthUnit::User},
      {"1in", 96, LengthUnit::User},
      {"0.5in", 48, LengthUnit::User},
      {"2.54cm", 96, LengthUnit::User},
      {"1cm", 37.795276f, LengthUnit::User},
      {"3cm", 113.385827f, LengthUnit::User},
      {"25.4mm", 96, LengthUnit::User},
      {"1e1mm", 37.795276f, LengthUnit::User},
      {"72pt", 96, LengthUnit::User},
      {"3pt", 4, LengthUnit::User},
      {"6pc", 96, LengthUnit::User},
      {"1pc", 16, LengthUnit::User},
      {"-1.5em", -1.5f, LengthUnit::Em},
      {"2ex", 2, LengthUnit::Ex},
      {"50%", 50, LengthUnit::Percent},
  };
  for (const auto& c : cases) {
    Length length;
    ASSERT_TRUE(ReadLength(c.text, length)) << c.text;
    EXPECT_NEAR(length.value, c.value, 1e-4) << c.text;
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
