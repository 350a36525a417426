// The window class lives as long as the module: registered by the first
// ListLoadW, removed when the last FreeLibrary unloads the module, and
// registered again after a reload.
#include "fixtures.h"

namespace {

bool ClassRegistered(HMODULE module) {
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  return GetClassInfoExW(module, L"dorpane", &info) != 0;
}

TEST(ModuleLifetimeTest, ClassIsRemovedOnUnloadAndRegisteredAgainOnReload) {
  TempFolder folder;
  const std::wstring path = folder.Write(L"blue.svg", kBlueDrawing);
  HWND host = CreateHostWindow(kHostWidth, kHostHeight);
  ASSERT_NE(host, nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(testing::Message() << "load " << round + 1);
    PluginLibrary plugin;
    ASSERT_TRUE(LoadPlugin(plugin));
    const HMODULE module = plugin.module;
    EXPECT_FALSE(ClassRegistered(module)) << "registered before the first ListLoadW";
    HWND viewer = plugin.ListLoadW(host, path.c_str(), 0);
    ASSERT_NE(viewer, nullptr) << "class not registered anew?";
    EXPECT_TRUE(ClassRegistered(module));
    EXPECT_EQ(HMODULE(GetClassLongPtrW(viewer, GCLP_HMODULE)), module);
    plugin.ListCloseWindow(viewer);
    FreePlugin(plugin);
    EXPECT_EQ(GetModuleHandleW(PluginPath()), nullptr) << "module still loaded";
    EXPECT_FALSE(ClassRegistered(module));
  }
  DestroyWindow(host);
}

}  // namespace
