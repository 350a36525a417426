// Font weights as numbers (lunasvg_hooks/font_weight_hooks.h): the computed
// weight of each way of writing it, the face a family's weights give for a
// weight asked, and both reaching the library's text through Noto Sans's
// regular and bold faces (the system's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <lunasvg.h>

#include "lunasvg_hooks/font_weight_hooks.h"

namespace {

// The length leaves out the terminating null but counts spaces, so " 550 " goes in as five
// characters and the hook itself has to skip the blanks.
int Computed(const char* value, int inherited) {
  return dorpane_font_weight_computed(value, std::strlen(value), inherited);
}

// Text that is no weight, or a number outside 1 to 1000, leaves the inherited weight: "1001" under
// 300 stays 300. The relative cases sit on both sides of each step, as with bolder, where 349
// gives 400 but 350 gives 700.
TEST(FontWeightComputed, NamesNumbersAndStepsFromTheInheritedWeight) {
  const struct {
    const char* value;
    int inherited;
    int want;
  } cases[] = {
      {"normal", 700, 400}, {"bold", 100, 700},     {" 550 ", 400, 550},  {"1", 400, 1},
      {"1000", 400, 1000},  {"0", 300, 300},        {"1001", 300, 300},   {"-100", 300, 300},
      {"bold2", 300, 300},  {"", 600, 600},         {"100.4", 400, 100},
      {"bolder", 1, 400},   {"bolder", 349, 400},   {"bolder", 350, 700}, {"bolder", 549, 700},
      {"bolder", 550, 900}, {"bolder", 899, 900},   {"bolder", 900, 900}, {"bolder", 950, 950},
      {"lighter", 50, 50},  {"lighter", 100, 100},  {"lighter", 549, 100}, {"lighter", 550, 400},
      {"lighter", 749, 400}, {"lighter", 750, 700}, {"lighter", 1000, 700},
  };
  for (const auto& c : cases) EXPECT_EQ(Computed(c.value, c.inherited), c.want) << c.value << " " << c.inherited;
}

// The face a family of these weights gives for the weight asked.
int Matched(int asked, std::vector<int> weights) {
  // The hook serves as min_element's less-than, so the nearest face comes out as the minimum. The
  // list must not be empty, because the result is dereferenced unchecked.
  return *std::min_element(weights.begin(), weights.end(), [&](int a, int b) {
    return dorpane_font_weight_nearer(asked, a, b);
  });
}

// From 400 to 500 the search goes up as far as 500, then down, then above 500: 500 among 300, 450
// and 600 gives 450. Below 400 lighter faces come first, above 500 heavier ones.
TEST(FontWeightNearer, FollowsTheBrowsersOrderOfFaces) {
  const std::vector<int> noto = {100, 300, 400, 700, 900};
  const struct {
    int asked;
    std::vector<int> weights;
    int want;
  } cases[] = {
      {400, noto, 400},        {100, noto, 100},        {200, noto, 100},       {50, noto, 100},
      {600, noto, 700},        {800, noto, 900},        {950, noto, 900},       {500, noto, 400},
      {400, {300, 500}, 500},  {400, {450, 300}, 450},  {450, {500, 400}, 500}, {500, {300, 450, 600}, 450},
      {500, {600, 700}, 600},  {300, {200, 400}, 200},  {300, {400, 500}, 400}, {600, {500, 400}, 500},
      {700, {400, 900}, 900},  {400, {700, 900}, 700},
  };
  for (const auto& c : cases) EXPECT_EQ(Matched(c.asked, c.weights), c.want) << c.asked;
  // A face is not nearer than its equal; min_element needs this strict ordering.
  EXPECT_FALSE(dorpane_font_weight_nearer(400, 700, 700));
}

// Returns the raw pixels, or an empty vector if loading or rendering fails. Two failures would
// compare equal, so the caller first checks that one drawing is not empty.
std::vector<uint8_t> Draw(const std::string& body) {
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='40' "
                          "font-family='Noto Sans' font-size='24'>" + body + "</svg>";
  auto document = lunasvg::Document::loadFromData(svg);
  if (!document) return {};
  lunasvg::Bitmap bitmap = document->renderToBitmap(120, 40);
  if (bitmap.isNull()) return {};
  return std::vector<uint8_t>(bitmap.data(), bitmap.data() + bitmap.stride() * bitmap.height());
}

TEST(FontWeightComputed, ReachesTheFaceTheLibraryDrawsIn) {
  const auto regular = Draw("<text x='5' y='30'>Tab</text>");
  const auto bold = Draw("<text x='5' y='30' font-weight='bold'>Tab</text>");
  ASSERT_FALSE(regular.empty());
  // If both weights drew alike, the comparisons below would pass whichever face was picked.
  ASSERT_NE(regular, bold);
  // Lighter than 800 is 700, bolder than 300 is 400, 550 is nearest bold,
  // 450 nearest regular.
  EXPECT_EQ(bold, Draw("<g font-weight='800'><text x='5' y='30' font-weight='lighter'>Tab</text></g>"));
  EXPECT_EQ(regular, Draw("<g font-weight='300'><text x='5' y='30' font-weight='bolder'>Tab</text></g>"));
  EXPECT_EQ(bold, Draw("<text x='5' y='30' font-weight='550'>Tab</text>"));
  EXPECT_EQ(regular, Draw("<text x='5' y='30' font-weight='450'>Tab</text>"));
  // The shorthand repeats the root's size and family, leaving the weight as the only difference.
  EXPECT_EQ(bold, Draw("<text x='5' y='30' style='font: 600 24px Noto Sans'>Tab</text>"));
}

}  // namespace
