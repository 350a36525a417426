// Shared fixture: the plug-in loaded once per suite and one host window
// reused by every case (destroying top-level windows is slow under Wine).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../windows/temp_folder.h"
#include "plugin_library.h"
#include "screen.h"

constexpr int kHostWidth = 300;
constexpr int kHostHeight = 200;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

// 200 x 100, all blue: fitted into 300 x 200 it covers rows 25 to 174.
extern const char kBlueDrawing[];
// 200 x 100: red left half, transparent right half.
extern const char kHalfRed[];
extern const char kNotSvg[];

// A path in the ANSI code page, as the host's ANSI exports and settings
// file take it.
std::string Narrow(const std::wstring& wide);

// The host's default-parameter record.
struct DefaultParams {
  int size;
  DWORD versionLow;
  DWORD versionHigh;
  char iniFile[MAX_PATH];
};

// Thumbnails wait this long in the tests (thumbnail_deadline in the settings
// file each suite starts with), so that what they show follows the budget
// and never the speed of the machine.
constexpr int kTestThumbnailDeadline = 600000;

class ListerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void TearDown() override;

  // Opens a file in a new viewer and waits until its first render has
  // ended, so that input finds the picture (a viewer zooms only a drawn
  // one); remembered for closing after the case.
  HWND Open(const std::wstring& path);
  // The same, without waiting: the first render may still be running.
  HWND OpenRendering(const std::wstring& path);

  // Hands the plug-in a settings file of that content, as the host does.
  static void UseSettingsText(const std::string& text);

  static PluginLibrary plugin;
  static HWND host;
  TempFolder folder;
  std::vector<HWND> opened;
};
