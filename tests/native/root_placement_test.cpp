// The root's viewBox and preserveAspectRatio texts as the rule the raster
// is placed by: what a browser keeps, and what it reads as the default or
// as no viewBox at all.
#include "raster/root_placement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RootAspectRule, Table) {
  const AspectRule stretch = {true, 0, 0, false};
  const struct {
    const char* viewBox;
    const char* preserveAspectRatio;
    AspectRule rule;
  } cases[] = {
      {"", "", stretch},                                  // no viewBox: each axis its own ratio
      {"", "xMinYMin", stretch},                          // the rule needs a viewBox
      {"0 0 300 199", "", kMeetCentred},                  // the default
      {" 0,0 , 300,199 ", "", kMeetCentred},              // commas and spaces
      {"-5 -5 1e2 .5", "", kMeetCentred},
      {"0 0 300 199", "none", stretch},
      {"0 0 300 199", "none slice", stretch},             // slice means nothing without a ratio
      {"0 0 300 199", " xMaxYMid  meet ", {false, 1, 0.5f, false}},
      {"0 0 300 199", "xMinYMax slice", {false, 0, 1, true}},
      {"0 0 300 199", "xMidYMid", kMeetCentred},
      {"0 0 300 199", "xmidymid", kMeetCentred},          // names are case-sensitive: the default
      {"0 0 300 199", "xMidYMid stretch", kMeetCentred},  // trailing words: the default
      {"0 0 300 199", "defer xMinYMin", kMeetCentred},
      {"0 0 0 199", "", stretch},                         // an empty viewBox is none
      {"0 0 300 -1", "", stretch},
      {"0 0 300", "", stretch},                           // too few numbers
      {"0 0 300 199 5", "", stretch},                     // too many
      {"0 0 300 199px", "", stretch},
      {"0,,0 300 199", "", stretch},
      {"0 0 inf 199", "", stretch},                       // not a number the library reads
      {"0 0 300 nan", "", stretch},
  };
  for (const auto& c : cases) {
    const AspectRule rule = RootAspectRule(c.viewBox, c.preserveAspectRatio);
    const std::string name = std::string("'") + c.viewBox + "' '" + c.preserveAspectRatio + "'";
    EXPECT_EQ(rule.stretch, c.rule.stretch) << name;
    if (rule.stretch || c.rule.stretch) continue;
    EXPECT_EQ(rule.alignX, c.rule.alignX) << name;
    EXPECT_EQ(rule.alignY, c.rule.alignY) << name;
    EXPECT_EQ(rule.slice, c.rule.slice) << name;
  }
}

}  // namespace
