// The hostile file set through the exports, the way the host meets it: a
// thumbnail of every file of a downloaded folder, each file opened in a viewer
// and zoomed, and the user stepping through the folder in one viewer. A crash
// or stack overflow ends this program and a hang never lets it finish, so
// getting through each loop is itself the check that the host survives; the
// expectations say what the user sees of each file.
#include <string>

#include "../common/hostile_files.h"
#include "fixtures.h"

namespace {

using HostileFilesTest = ListerTest;

std::wstring Widened(const std::string& name) { return std::wstring(name.begin(), name.end()); }

bool ShowsUnavailable(HWND viewer) {
  const Capture shown = CaptureClient(viewer);
  return shown.pixels == UnavailableText(shown.width, shown.height).pixels;
}

TEST_F(HostileFilesTest, ThumbnailsExistExactlyForTheHarmlessFiles) {
  const auto* image = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
  ASSERT_EQ(headers->OptionalHeader.SizeOfStackReserve, 1u << 20) << "not the host's stack";
  for (const HostileFile& hostile : HostileFiles()) {
    const std::wstring path = folder.Write(Widened(hostile.name), hostile.bytes);
    HBITMAP thumbnail = plugin.ListGetPreviewBitmapW(path.c_str(), 256, 256, nullptr, 0);
    EXPECT_EQ(thumbnail != nullptr, hostile.shown) << hostile.name;
    if (thumbnail != nullptr) DeleteObject(thumbnail);
  }
}

TEST_F(HostileFilesTest, EachFileOpensInAViewerThatShowsItOrSaysUnavailable) {
  for (const HostileFile& hostile : HostileFiles()) {
    SCOPED_TRACE(hostile.name);
    HWND viewer = Open(folder.Write(Widened(hostile.name), hostile.bytes));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(ShowsUnavailable(viewer), !hostile.shown);
    // Every zoom step renders the file again, at a larger size.
    for (int step = 0; step < 3; ++step) SendMessageW(viewer, WM_KEYDOWN, VK_ADD, 0);
    ASSERT_TRUE(IsWindow(viewer));
    if (!hostile.shown) {
      EXPECT_TRUE(ShowsUnavailable(viewer));
    }
    plugin.ListCloseWindow(viewer);
    EXPECT_FALSE(IsWindow(viewer));
  }
}

TEST_F(HostileFilesTest, SteppingThroughTheSetInOneViewerEndsOnAWorkingDrawing) {
  const std::wstring blue = folder.Write(L"blue.svg", kBlueDrawing);
  HWND viewer = Open(blue);
  ASSERT_NE(viewer, nullptr);
  for (const HostileFile& hostile : HostileFiles()) {
    const std::wstring path = folder.Write(Widened(hostile.name), hostile.bytes);
    // Every readable file loads; whether it draws shows once its render ends.
    const int loaded = plugin.ListLoadNextW(host, viewer, path.c_str(), 0);
    if (hostile.shown) {
      EXPECT_EQ(loaded, 0) << hostile.name;
    }
    EXPECT_EQ(ShowsUnavailable(viewer), !hostile.shown) << hostile.name;
  }
  EXPECT_EQ(plugin.ListLoadNextW(host, viewer, blue.c_str(), 0), 0);
  EXPECT_EQ(CountInColumn(CaptureClient(viewer), kHostWidth / 2, kBlue), 150);
}

}  // namespace
