// The toolbar at the window's DPI, through the exports, in a DPI-aware
// process as the file manager is. The run sets the display's DPI and names
// it in DORPANE_TEST_DPI (run_at_dpi.sh); the case first checks that the
// host window really has it, then reads the buttons back from the screen and
// clicks their scaled hit areas.
#include <cstdlib>

#include "fixtures.h"

namespace {

constexpr uint32_t kFace = 0xF0F0F0;
constexpr uint32_t kGlyph = 0x404040;

// Before any window exists.
const bool dpiAware = SetProcessDPIAware() != FALSE;

int ExpectedDpi() {
  const char* dpi = std::getenv("DORPANE_TEST_DPI");
  return dpi != nullptr ? std::atoi(dpi) : 96;
}

int WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  const auto getDpi = reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return getDpi != nullptr ? int(getDpi(window)) : 0;
}

using ToolbarDpiTest = ListerTest;

TEST_F(ToolbarDpiTest, ButtonsAndHitAreasScaleWithTheWindowsDpi) {
  ASSERT_TRUE(dpiAware);
  const int dpi = WindowDpi(host);
  ASSERT_EQ(dpi, ExpectedDpi()) << "the display is not at the DPI this run is for";
  auto s = [dpi](int value) { return value * dpi / 96; };

  HWND viewer = Open(folder.Write(L"blue.svg", kBlueDrawing));
  ASSERT_NE(viewer, nullptr);
  for (int step = 0; step < 4; ++step) SendMessageW(viewer, WM_KEYDOWN, VK_ADD, 0);
  TakeCommands(host);
  const Capture shown = CaptureClient(viewer);

  RECT buttons[3];
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(testing::Message() << "button " << index << " at " << dpi << " DPI");
    const int left = kHostWidth - s(8) - (3 - index) * s(28) - (2 - index) * s(4);
    const RECT r{left, s(8), left + s(28), s(8) + s(28)};
    buttons[index] = r;
    // Inside the border: face and glyph only, the glyph drawn with lines
    // twice as thick at twice the DPI.
    int face = 0, glyph = 0, other = 0;
    for (int y = r.top + s(2); y < r.bottom - s(2); ++y) {
      for (int x = r.left + s(2); x < r.right - s(2); ++x) {
        const uint32_t pixel = shown.At(x, y);
        face += pixel == kFace;
        glyph += pixel == kGlyph;
        other += pixel != kFace && pixel != kGlyph;
      }
    }
    EXPECT_EQ(other, 0);
    EXPECT_GT(face, s(24) * s(24) / 2);
    EXPECT_GT(glyph, s(20) * s(1));
    // A few pixels outside: the drawing, in the gaps and margins too.
    for (int y = r.top - 3; y < r.bottom + 3; ++y) {
      EXPECT_EQ(shown.At(r.left - 3, y), kBlue) << y;
      EXPECT_EQ(shown.At(r.right + 2, y), kBlue) << y;
    }
    for (int x = r.left - 3; x < r.right + 3; ++x) {
      EXPECT_EQ(shown.At(x, r.top - 3), kBlue) << x;
      EXPECT_EQ(shown.At(x, r.bottom + 2), kBlue) << x;
    }
  }

  // Hit areas: the scaled rectangles, edges included left and top.
  const RECT zoomIn = buttons[0], fit = buttons[2];
  SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(zoomIn.left, zoomIn.bottom - 1));
  SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(zoomIn.left, zoomIn.bottom - 1));
  std::vector<Posted> posted = TakeCommands(host);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, FitNotification(false));

  SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fit.right - 1, fit.top));
  SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(fit.right - 1, fit.top));
  posted = TakeCommands(host);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, FitNotification(true));

  // Just outside: a drag starts, no zoom.
  for (const POINT p : {POINT{zoomIn.left - 1, zoomIn.top + 2}, POINT{fit.right, fit.top + 2},
                        POINT{fit.left + 2, fit.bottom}}) {
    SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(GetCapture(), viewer) << p.x << "," << p.y;
    SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  EXPECT_TRUE(TakeCommands(host).empty());
}

}  // namespace
