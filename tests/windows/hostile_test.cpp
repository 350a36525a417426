// Hostile files drawn as the plug-in draws them: through the render client,
// in the renderer program beside this test as it lies beside the plug-in.
// A crash or a hang there must cost only that file: every case returns, with
// a bitmap exactly when the file is harmless once guarded, and the files
// after it still draw.
#include <gtest/gtest.h>

#include "../common/hostile_files.h"
#include "render_client/file_renders.h"
#include "temp_folder.h"

namespace {

std::wstring Widened(const std::string& name) { return std::wstring(name.begin(), name.end()); }

TEST(HostileFiles, EveryFileReturnsWithTheExpectedOutcome) {
  TempFolder folder;
  for (const HostileFile& hostile : HostileFiles()) {
    const std::wstring path = folder.Write(Widened(hostile.name), hostile.bytes);
    for (const int32_t box : {256, 1024}) {
      // As the thumbnail export asks: opened, one request, waited for, closed.
      FileRenders* document = OpenFileRenders(path.c_str());
      ASSERT_NE(document, nullptr) << hostile.name;
      const RenderRequest request = {box,    box, kWhiteBackdrop, BudgetClass::kThumbnail,
                                     nullptr, 0};
      const uint32_t ticket = RequestRender(document, request);
      ASSERT_NE(ticket, 0u) << hostile.name;
      ASSERT_TRUE(WaitForRender(document, ticket, INFINITE)) << hostile.name;
      RenderResult result{};
      ASSERT_TRUE(TakeRender(document, &result)) << hostile.name << " at " << box;
      EXPECT_EQ(result.bitmap != nullptr, hostile.shown) << hostile.name << " at " << box;
      EXPECT_NE(result.outcome.end, RenderEnd::kCancelled) << hostile.name << " at " << box;
      if (result.bitmap) DeleteObject(result.bitmap);
      CloseFileRenders(document);
    }
  }
}

}  // namespace
