// Numbers in a drawing read alike whatever C locale the host's process has
// set (the plug-in shares the host's C runtime): in a comma locale strtof
// reads "0.5" as 0, which used to halve no alpha and keep no negative
// radius.
#include <clocale>
#include <cstdlib>
#include <string>

#include "drawing_fixture.h"

namespace {

class NumberLocale : public Drawing {
 protected:
  void TearDown() override {
    std::setlocale(LC_NUMERIC, "C");
    Drawing::TearDown();
  }
};

TEST_F(NumberLocale, DecimalPointsAreReadInACommaLocale) {
  // Half the alpha of a red square taken away by a filter, and an ellipse
  // whose negative rx stands for its ry.
  const std::string halfRed = Svg(
      100, 100,
      "<filter id='f'><feComponentTransfer><feFuncA type='linear' slope='0.5'/>"
      "</feComponentTransfer></filter><rect width='100' height='100' fill='red' filter='url(#f)'/>");
  const std::string circle =
      Svg(100, 100, "<ellipse cx='50' cy='50' rx='-0.5' ry='40' fill='blue'/>");
  for (const char* locale : {"C", "German"}) {
    SCOPED_TRACE(locale);
    ASSERT_NE(std::setlocale(LC_NUMERIC, locale), nullptr);
    if (std::string(locale) == "German") {
      ASSERT_EQ(std::strtof("0.5", nullptr), 0.f) << "not a comma locale";
    }
    const Picture filtered = Thumbnail(halfRed, 100, 100);
    ASSERT_EQ(filtered.width, 100);
    EXPECT_EQ(Red(filtered.At(50, 50)), 255);
    EXPECT_NEAR(Green(filtered.At(50, 50)), 128, 2) << "red at half alpha on white";
    const Picture ellipse = Thumbnail(circle, 100, 100);
    ASSERT_EQ(ellipse.width, 100);
    EXPECT_EQ(ellipse.At(20, 50), kBlue) << "a circle of radius 40";
  }
}

}  // namespace
