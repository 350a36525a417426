// Every member of the scaling families (tests/common/scaling_families.h)
// through the thumbnail export, on this program's 1 MB stack as on the
// host's thread: each ends, with a thumbnail exactly when the document
// budget lets it be drawn in the renderer: the 64-bit one for both plug-ins
// on this 64-bit Windows. Outcomes follow the counted budget, not time.
#include <string>

#include "../common/scaling_families.h"
#include "fixtures.h"

namespace {

using ScalingFamiliesTest = ListerTest;

TEST_F(ScalingFamiliesTest, EveryMemberEndsDrawnOrRefusedAsTheBudgetDecides) {
  for (const ScalingFamily& family : ScalingFamilies()) {
    for (const int scale : kScales) {
      const std::string name =
          std::string(family.name) + "-" + std::to_string(scale) + "x" + family.extension;
      const std::wstring path = folder.Write(std::wstring(name.begin(), name.end()), family.make(scale));
      const int first = family.firstRefusedScale64;
      const bool refused = first > 0 && scale >= first;
      HBITMAP thumbnail = plugin.ListGetPreviewBitmapW(path.c_str(), 256, 256, nullptr, 0);
      EXPECT_EQ(thumbnail != nullptr, !refused) << name;
      if (thumbnail != nullptr) DeleteObject(thumbnail);
    }
  }
}

}  // namespace
