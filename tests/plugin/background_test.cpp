// The viewer's background through the exports: B cycles white, checkerboard
// and dark grey, with pixels read back; thumbnails stay on white; the choice
// is remembered for new viewers and in the host's settings file, and a
// settings file that is missing, unreadable or read-only means the default.
#include <cstring>

#include "fixtures.h"

namespace {

constexpr WPARAM kBackgroundKey = 'B';
constexpr uint32_t kRed = 0xFF0000;
// The fitted drawing's rows in the 300 x 200 host.
constexpr int kTop = 25, kBottom = 175;
// The toolbar at 96 DPI, left out of background checks.
constexpr RECT kToolbar{kHostWidth - 100, 8, kHostWidth - 8, 36};

// 200 x 100: an opaque red quarter, a half-transparent red quarter, and a
// transparent right half. Fitted into 300 x 200: x 0-74, 75-149, 150-299.
const char kTransparent[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
    "<rect width='50' height='100' fill='#ff0000'/>"
    "<rect x='50' width='50' height='100' fill='#ff0000' fill-opacity='0.5'/></svg>";

uint32_t Grey(uint32_t level) { return level << 16 | level << 8 | level; }

bool InToolbar(int x, int y) {
  return x >= kToolbar.left && x < kToolbar.right && y >= kToolbar.top && y < kToolbar.bottom;
}

std::string SavedBackground(const std::string& ini) {
  char value[64] = {};
  GetPrivateProfileStringA("dorpane", "background", "(none)", value, sizeof(value), ini.c_str());
  return value;
}

class BackgroundTest : public ListerTest {
 protected:
  void TearDown() override {
    UseSettings("");  // no file: the next suite starts on white
    ListerTest::TearDown();
  }
  void UseSettings(const std::string& ini) {
    DefaultParams params{int(sizeof(DefaultParams)), 12, 2, {}};
    std::strncpy(params.iniFile, ini.c_str(), MAX_PATH - 1);
    plugin.ListSetDefaultParams(&params);
  }
  std::string IniPath(const wchar_t* name) { return Narrow(folder.PathOf(name)); }
  HWND OpenTransparent() { return Open(folder.Write(L"transparent.svg", kTransparent)); }
};

// Every pixel outside the toolbar: red on the left, the half-transparent
// red onto the backdrop's grey by the exact formula, the backdrop itself
// on the transparent half (checkerboard squares counted from the drawing's
// top-left pixel), and the light grey around the drawing.
void ExpectOnBackdrop(const Capture& shown, uint32_t light, uint32_t dark, int square) {
  int mismatches = 0;
  for (int y = 0; y < kHostHeight; ++y) {
    for (int x = 0; x < kHostWidth; ++x) {
      if (InToolbar(x, y)) continue;
      const bool inDrawing = y >= kTop && y < kBottom;
      const uint32_t grey =
          !inDrawing || square == 0 || ((x / square + (y - kTop) / square) % 2 == 0) ? light
                                                                                     : dark;
      uint32_t want = Grey(grey);
      if (inDrawing && x < 75) want = kRed;
      if (inDrawing && x >= 75 && x < 150) {
        const uint32_t alpha = 127;  // fill-opacity 0.5: 127.5, truncated by the library
        const uint32_t red = (alpha * 255 + grey * (255 - alpha)) / 255;
        const uint32_t other = grey * (255 - alpha) / 255;
        want = red << 16 | other << 8 | other;
      }
      if (shown.At(x, y) != want && ++mismatches <= 5) {
        ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << shown.At(x, y)
                      << ", want " << want;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(BackgroundTest, KeyBCyclesWhiteCheckerboardDarkWithTheSameFormula) {
  UseSettings(IniPath(L"settings.ini"));
  HWND viewer = OpenTransparent();
  ASSERT_NE(viewer, nullptr);
  TakeCommands(host);
  const struct {
    const char* name;
    uint32_t light, dark;
    int square;
  } cycle[] = {{"white", 255, 255, 0},
               {"checkerboard", 255, 0xCC, 8},
               {"dark", 0x40, 0x40, 0},
               {"white", 255, 255, 0}};
  for (size_t step = 0; step < 4; ++step) {
    SCOPED_TRACE(cycle[step].name);
    if (step > 0) {
      EXPECT_EQ(SendMessageW(viewer, WM_KEYDOWN, kBackgroundKey, 0), 0);
    }
    ExpectOnBackdrop(CaptureClient(viewer), cycle[step].light, cycle[step].dark,
                     cycle[step].square);
  }
  // A background is no zoom: the host hears nothing.
  EXPECT_TRUE(TakeCommands(host).empty());
}

TEST_F(BackgroundTest, ZoomAndScrollStayAndThumbnailsStayWhite) {
  const std::string ini = IniPath(L"settings.ini");
  ASSERT_TRUE(WritePrivateProfileStringA("dorpane", "thumbnail_deadline",
                                         std::to_string(kTestThumbnailDeadline).c_str(),
                                         ini.c_str()));
  UseSettings(ini);
  const std::wstring path = folder.Write(L"transparent.svg", kTransparent);
  HWND viewer = Open(path);
  ASSERT_NE(viewer, nullptr);
  for (int step = 0; step < 6; ++step) SendMessageW(viewer, WM_KEYDOWN, VK_ADD, 0);
  SendMessageW(viewer, WM_KEYDOWN, VK_END, 0);
  const Capture onWhite = CaptureClient(viewer);
  SendMessageW(viewer, WM_KEYDOWN, kBackgroundKey, 0);
  SendMessageW(viewer, WM_KEYDOWN, kBackgroundKey, 0);  // dark
  TakeCommands(host);
  const Capture onDark = CaptureClient(viewer);
  // The same part of the same raster: opaque red where it was, dark grey
  // wherever it was white.
  int compared = 0;
  for (int y = 40; y < kHostHeight; ++y) {
    for (int x = 0; x < kHostWidth; ++x) {
      if (onWhite.At(x, y) == kRed) {
        EXPECT_EQ(onDark.At(x, y), kRed);
      } else if (onWhite.At(x, y) == 0xFFFFFF) {
        EXPECT_EQ(onDark.At(x, y), Grey(0x40)) << x << "," << y;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000);
  EXPECT_TRUE(TakeCommands(host).empty());

  HBITMAP thumbnail = plugin.ListGetPreviewBitmapW(path.c_str(), 96, 96, nullptr, 0);
  ASSERT_NE(thumbnail, nullptr);
  BITMAP bitmap{};
  ASSERT_EQ(GetObjectW(thumbnail, sizeof(bitmap), &bitmap), int(sizeof(bitmap)));
  const auto* row = static_cast<const uint8_t*>(bitmap.bmBits) + 24 * bitmap.bmWidthBytes;
  EXPECT_EQ(row[80 * 3] << 16 | row[80 * 3 + 1] << 8 | row[80 * 3 + 2], 0xFFFFFF);
  DeleteObject(thumbnail);
}

TEST_F(BackgroundTest, ChoiceIsRememberedByNewViewersAndTheSettingsFile) {
  const std::string ini = IniPath(L"settings.ini");
  UseSettings(ini);
  HWND first = OpenTransparent();
  ASSERT_NE(first, nullptr);
  SendMessageW(first, WM_KEYDOWN, kBackgroundKey, 0);
  // Remembered once the picture on it is shown: at once, or, when the last
  // render took long, when that render ends.
  WaitUntilDrawn(first);
  EXPECT_EQ(SavedBackground(ini), "checkerboard");
  HWND second = OpenTransparent();
  ASSERT_NE(second, nullptr);
  ExpectOnBackdrop(CaptureClient(second), 255, 0xCC, 8);
  plugin.ListCloseWindow(first);
  plugin.ListCloseWindow(second);

  // Another session: the host hands over the file that says dark.
  ASSERT_TRUE(WritePrivateProfileStringA("dorpane", "background", "dark", ini.c_str()));
  UseSettings(ini);
  HWND third = OpenTransparent();
  ASSERT_NE(third, nullptr);
  ExpectOnBackdrop(CaptureClient(third), 0x40, 0x40, 0);
  SendMessageW(third, WM_KEYDOWN, kBackgroundKey, 0);
  WaitUntilDrawn(third);
  EXPECT_EQ(SavedBackground(ini), "white");
}

TEST_F(BackgroundTest, BadSettingsFilesMeanTheDefault) {
  const std::string missing = IniPath(L"no such folder\\settings.ini");
  const std::string garbage = Narrow(folder.Write(L"garbage.ini", std::string("\xFF\xFE\0[do", 6)));
  const std::string unknown =
      Narrow(folder.Write(L"unknown.ini", "[dorpane]\r\nbackground=purple\r\n"));
  const std::string readOnly =
      Narrow(folder.Write(L"readonly.ini", "[dorpane]\r\nbackground=checkerboard\r\n"));
  // Read-only, and held open for reading only: Wine lets root write to a
  // read-only file, but not to one another handle shares for reading only.
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  HANDLE held = CreateFileA(readOnly.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const struct {
    const char* what;
    std::string ini;
    uint32_t light, dark;
    int square;
  } cases[] = {{"missing", missing, 255, 255, 0},
               {"unreadable", garbage, 255, 255, 0},
               {"unknown name", unknown, 255, 255, 0},
               {"read-only", readOnly, 255, 0xCC, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseSettings(c.ini);
    HWND viewer = OpenTransparent();
    ASSERT_NE(viewer, nullptr);
    const Capture before = CaptureClient(viewer);
    ExpectOnBackdrop(before, c.light, c.dark, c.square);
    // B still works; a file that cannot be written is left as it was.
    SendMessageW(viewer, WM_KEYDOWN, kBackgroundKey, 0);
    EXPECT_FALSE(CaptureClient(viewer).pixels == before.pixels);
    plugin.ListCloseWindow(viewer);
  }
  EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(SavedBackground(readOnly), "checkerboard");
  CloseHandle(held);
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);

  // A record too small to hold the path is ignored.
  UseSettings(readOnly);
  DefaultParams small{8, 12, 2, {}};
  plugin.ListSetDefaultParams(&small);
  plugin.ListSetDefaultParams(nullptr);
  HWND viewer = OpenTransparent();
  ASSERT_NE(viewer, nullptr);
  ExpectOnBackdrop(CaptureClient(viewer), 255, 0xCC, 8);
}

}  // namespace
