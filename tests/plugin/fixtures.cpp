// The fixture keeps the module loaded for a whole suite; the module lifetime
// case frees it between suites on its own.
#include "fixtures.h"

// The fixture's static state, the plug-in and the host window, is shared by the cases of a suite,
// while the list of opened viewers belongs to one case. Suite setup loads the plug-in before
// handing it a settings file. Cases then open viewers through the fixture, and TearDown closes
// those still open.
const char kBlueDrawing[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
    "<rect width='200' height='100' fill='#0000ff'/></svg>";
const char kHalfRed[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
    "<rect width='100' height='100' fill='#ff0000'/></svg>";
const char kNotSvg[] = "PK\3\4 this is an archive, not a drawing";

std::string Narrow(const std::wstring& wide) {
  // With -1 the count includes the terminator, so "ab" gives 3 here and the string is cut back to
  // 2 below.
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(size_t(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &narrow[0], length, nullptr, nullptr);
  narrow.resize(size_t(length - 1));
  return narrow;
}

PluginLibrary ListerTest::plugin;
HWND ListerTest::host = nullptr;

namespace {

// The settings file of the running suite, in a folder of its own.
TempFolder* settingsFolder = nullptr;

}  // namespace

void ListerTest::UseSettingsText(const std::string& text) {
  const std::string ini = Narrow(settingsFolder->Write(L"settings.ini", text));
  DefaultParams params{int(sizeof(DefaultParams)), 12, 2, {}};
  // The record starts zeroed and at most MAX_PATH - 1 bytes are copied, so the path stays
  // terminated.
  ini.copy(params.iniFile, MAX_PATH - 1);
  plugin.ListSetDefaultParams(&params);
}

void ListerTest::SetUpTestSuite() {
  ASSERT_TRUE(LoadPlugin(plugin)) << "cannot load and bind the plug-in";
  // Made once and kept by teardown, so later suites reuse it.
  if (host == nullptr) host = CreateHostWindow(kHostWidth, kHostHeight);
  ASSERT_NE(host, nullptr);
  settingsFolder = new TempFolder;
  UseSettingsText("[dorpane]\r\nthumbnail_deadline=" + std::to_string(kTestThumbnailDeadline) +
                  "\r\n");
}

void ListerTest::TearDownTestSuite() {
  FreePlugin(plugin);
  delete settingsFolder;
  settingsFolder = nullptr;
}

void ListerTest::TearDown() {
  for (HWND viewer : opened) {
    // A case may have closed its viewer already.
    if (IsWindow(viewer)) plugin.ListCloseWindow(viewer);
  }
  // The host outlives the case, so leftover notices would otherwise reach the next one.
  TakeCommands(host);
}

HWND ListerTest::Open(const std::wstring& path) {
  HWND viewer = OpenRendering(path);
  if (viewer != nullptr) WaitUntilDrawn(viewer);
  return viewer;
}

HWND ListerTest::OpenRendering(const std::wstring& path) {
  HWND viewer = plugin.ListLoadW(host, path.c_str(), 0);
  if (viewer != nullptr) opened.push_back(viewer);
  return viewer;
}
