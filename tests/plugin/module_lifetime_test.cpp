// The window class lives as long as the module: registered by the first
// ListLoadW, removed when the last FreeLibrary unloads the module, and
// registered again after a reload.
#include "../common/scaling_families.h"
#include "fixtures.h"

namespace {

bool ClassRegistered(HMODULE module) {
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  return GetClassInfoExW(module, L"dorpane", &info) != 0;
}

// A closed window's render worker lets go of the module as its last act,
// once its cancelled render has ended: the unload may come a moment after
// the last FreeLibrary. Polls for up to a minute.
bool WaitForUnload() {
  for (int wait = 0; wait < 6000 && GetModuleHandleW(PluginPath()); ++wait) Sleep(10);
  return GetModuleHandleW(PluginPath()) == nullptr;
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
    EXPECT_TRUE(WaitForUnload()) << "module still loaded";
    EXPECT_FALSE(ClassRegistered(module));
  }
  DestroyWindow(host);
}

// A thumbnail given up on at its deadline leaves its worker running; the
// host may unload the plug-in right away, and the module stays until that
// worker has ended, then goes.
TEST(ModuleLifetimeTest, UnloadingWhileAWorkerRendersWaitsForIt) {
  TempFolder folder;
  const std::wstring slow = folder.Write(L"slow.svg", FamilyNamed("mask-fanout").make(4));
  const std::string ini = Narrow(folder.Write(L"settings.ini", "[dorpane]\r\nthumbnail_deadline=1\r\n"));
  PluginLibrary plugin;
  ASSERT_TRUE(LoadPlugin(plugin));
  DefaultParams params{int(sizeof(DefaultParams)), 12, 2, {}};
  ini.copy(params.iniFile, MAX_PATH - 1);
  plugin.ListSetDefaultParams(&params);
  EXPECT_EQ(plugin.ListGetPreviewBitmapW(slow.c_str(), 256, 256, nullptr, 0), nullptr);
  FreePlugin(plugin);
  EXPECT_TRUE(WaitForUnload()) << "the worker never let go of the module";
}

}  // namespace
