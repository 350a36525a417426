// Which family an element's font-family list draws in, against a made-up
// set of installed families, asked of the hook name by name as the library
// asks it: the first name it answers for wins, then the empty name that ends
// the list, then any installed face (nullptr here).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lunasvg_hooks/font_hooks.h"

namespace {

bool IsInstalled(const char* family, void* context) {
  return static_cast<const std::set<std::string>*>(context)->count(family) > 0;
}

const char* Chosen(const std::vector<std::string>& names, std::set<std::string> installed) {
  for (const std::string& name : names) {
    if (const char* family = dorpane_font_family_for(name.c_str(), IsInstalled, &installed)) {
      return family;
    }
  }
  return dorpane_font_family_for("", IsInstalled, &installed);
}

// The free families another system might have, none of the Windows ones.
const std::set<std::string> kFreeFamilies = {"DejaVu Sans", "Liberation Sans", "Liberation Serif",
                                             "Liberation Mono", "Noto Sans"};
const std::set<std::string> kWindowsFamilies = {"Arial", "Times New Roman", "Courier New",
                                                "Comic Sans MS"};

TEST(FontFamilyFor, TheFirstInstalledOrGenericFamilyWinsElseTheDefaultSerif) {
  const struct {
    std::vector<std::string> list;
    std::set<std::string> installed;
    const char* want;  // nullptr: no family, any installed face is taken
  } cases[] = {
      {{"Noto Sans"}, kFreeFamilies, "Noto Sans"},
      {{"NoSuch", "Noto Sans", "serif"}, kFreeFamilies, "Noto Sans"},
      {{"serif", "Noto Sans"}, kFreeFamilies, "Liberation Serif"},
      {{"sans-serif"}, kFreeFamilies, "DejaVu Sans"},
      {{"monospace"}, kFreeFamilies, "Liberation Mono"},
      {{"monospace"}, kWindowsFamilies, "Courier New"},
      // Nothing in the list is installed: the default serif, not a sans.
      {{"NoSuch"}, kFreeFamilies, "Liberation Serif"},
      {{"NoSuch", "Nor This"}, kWindowsFamilies, "Times New Roman"},
      {{"NoSuch", "monospace"}, kFreeFamilies, "Liberation Mono"},
      // A generic family nothing stands in for here is passed over.
      {{"cursive"}, kFreeFamilies, "Liberation Serif"},
      {{"cursive"}, kWindowsFamilies, "Comic Sans MS"},
      {{"fantasy", "monospace"}, kFreeFamilies, "Liberation Mono"},
      {{"system-ui", "NoSuch"}, kWindowsFamilies, "Times New Roman"},
      // Generic families are keywords, whatever their case.
      {{"SERIF"}, kWindowsFamilies, "Times New Roman"},
      {{"Sans-Serif", "serif"}, kFreeFamilies, "DejaVu Sans"},
      {{"Serif-ish", "monospace"}, kFreeFamilies, "Liberation Mono"},
      // Helvetica, Times and Courier take the families made to their
      // metrics, and those their free twins.
      {{"Helvetica"}, kWindowsFamilies, "Arial"},
      {{"helvetica", "serif"}, kFreeFamilies, "Liberation Sans"},
      {{"Times", "sans-serif"}, kFreeFamilies, "Liberation Serif"},
      {{"Courier"}, kWindowsFamilies, "Courier New"},
      {{"Helvetica Neue"}, kWindowsFamilies, "Times New Roman"},
      {{"Arial"}, kFreeFamilies, "Liberation Sans"},
      {{"Times New Roman", "sans-serif"}, kFreeFamilies, "Liberation Serif"},
      {{"Courier New"}, {"Liberation Mono", "Courier New"}, "Courier New"},
      // No serif installed: no family, so the library takes any face.
      {{"NoSuch"}, {"DejaVu Sans"}, nullptr},
      {{"NoSuch", "sans-serif"}, {"DejaVu Sans"}, "DejaVu Sans"},
      {{"serif"}, {}, nullptr},
  };
  for (const auto& c : cases) {
    const char* chosen = Chosen(c.list, c.installed);
    const std::string where = ::testing::PrintToString(c.list);
    if (c.want == nullptr) {
      EXPECT_EQ(chosen, nullptr) << where << " chose " << chosen;
    } else {
      ASSERT_NE(chosen, nullptr) << where;
      EXPECT_STREQ(chosen, c.want) << where;
    }
  }
}

}  // namespace
