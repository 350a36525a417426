// A viewer whose renders run in the background, through the exports: the
// picture at the new size at once and only the last request's picture in
// the end, Esc on a first render that never ends, closing while rendering,
// and B without reading the file.
#include <string>

#include "../common/scaling_families.h"
#include "fixtures.h"
#include "renderer_counts.h"

namespace {

// Polls, for up to a minute, until the process has no more threads than
// threads: a closed window's worker has ended.
void AwaitThreads(int threads) {
  for (int wait = 0; wait < 6000 && ThreadCount() > threads; ++wait) Sleep(10);
}

constexpr int kCentreX = kHostWidth / 2;

// A render that spends the whole budget before it is refused: seconds.
std::string Endless() { return FamilyNamed("mask-fanout").make(16); }

// 200 x 100, blue under thousands of faint strokes: slow to draw, and every
// pixel of its raster far from white.
std::string SlowBlue() {
  std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
      "<rect width='200' height='100' fill='#0000ff'/>"
      "<g fill='none' stroke='#000080' stroke-width='3' opacity='0.1'>";
  for (int i = 0; i < 4000; ++i) {
    svg += "<circle cx='" + std::to_string(i % 200) + "' cy='" + std::to_string(i % 97) +
           "' r='" + std::to_string(10 + i % 40) + "'/>";
  }
  return svg + "</g></svg>";
}

// Rows of column x that are not white: the height of a centred raster.
int DrawnRows(const Capture& shown, int x) {
  return shown.height - CountInColumn(shown, x, kWhite);
}

using ViewerRenderingTest = ListerTest;

// Three notches out in a row: the window shows the drawing at the size of
// the third at once (scaled while it renders), and in the end the third's
// own picture. 0.751 of 300 x 200 is a 225 x 150 box, and the 2:1 drawing
// fits into 225 x 112.
TEST_F(ViewerRenderingTest, NotchesInARowShowTheLastZoomAtOnceAndInTheEnd) {
  HWND viewer = Open(folder.Write(L"slow.svg", SlowBlue()));
  ASSERT_NE(viewer, nullptr);
  ASSERT_EQ(DrawnRows(CaptureClient(viewer), kCentreX), 150);
  TakeCommands(host);
  POINT screen{kCentreX, kHostHeight / 2};
  ClientToScreen(viewer, &screen);
  for (int notch = 0; notch < 3; ++notch) {
    SendMessageW(viewer, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(screen.x, screen.y));
  }
  const int now = DrawnRows(CaptureClientNow(viewer), kCentreX);
  EXPECT_GE(now, 111);  // scaled, or already drawn
  EXPECT_LE(now, 113);
  const Capture last = CaptureClient(viewer);
  EXPECT_EQ(DrawnRows(last, kCentreX), 112);
  EXPECT_EQ(DrawnRows(last, 37), 112);  // first column of the centred raster
  EXPECT_EQ(DrawnRows(last, 36), 0);
  // The host heard of each notch as it was made, whichever pictures were
  // drawn.
  const std::vector<Posted> posted = TakeCommands(host);
  ASSERT_EQ(posted.size(), 3u);
  for (const Posted& notice : posted) EXPECT_EQ(notice.wParam, FitNotification(false));
}

// A first render that does not end: "Rendering…" rather than a blank window
// or the message; Esc ends it, and the file that never drew shows the
// message.
TEST_F(ViewerRenderingTest, EscEndsAFirstRenderThatNeverDrew) {
  HWND viewer = OpenRendering(folder.Write(L"endless.svg", Endless()));
  ASSERT_NE(viewer, nullptr);
  const Capture unavailable = UnavailableText(kHostWidth, kHostHeight);
  const Capture rendering = CaptureClientNow(viewer);
  EXPECT_FALSE(rendering.pixels == unavailable.pixels);
  EXPECT_GT(kHostWidth * kHostHeight - rendering.Count(kWhite, 0, 0, kHostWidth, kHostHeight), 50)
      << "a blank window";
  EXPECT_EQ(SendMessageW(viewer, WM_KEYDOWN, VK_ESCAPE, 0), 0);
  EXPECT_TRUE(CaptureClient(viewer).pixels == unavailable.pixels);
}

// Closing, or loading the next file, with a render running returns and
// leaves no thread or handle of the window behind.
TEST_F(ViewerRenderingTest, ClosingWhileRenderingLeavesNothingBehind) {
  const std::wstring endless = folder.Write(L"endless.svg", Endless());
  // Closing, and loading the next file, during a render.
  auto cycle = [&](bool loadNext) {
    HWND viewer = plugin.ListLoadW(host, endless.c_str(), 0);
    ASSERT_NE(viewer, nullptr);
    if (loadNext) {
      EXPECT_EQ(plugin.ListLoadNextW(host, viewer, endless.c_str(), 0), 0);
    }
    plugin.ListCloseWindow(viewer);
    EXPECT_FALSE(IsWindow(viewer));
  };
  // One of each first, for the module's one-time allocations on these paths
  // (the first cancel's among them), counted once its worker has ended.
  const int threadsAtStart = ThreadCount();
  cycle(false);
  cycle(true);
  AwaitThreads(threadsAtStart);
  const int threads = ThreadCount();
  const int handles = HandleCount();
  const size_t renderers = RendererProcessIds().size();
  for (int round = 0; round < 20; ++round) cycle(round % 2 == 1);
  TakeCommands(host);
  const bool returned = CountsReturnToWithRenderers(threads, handles, renderers);
  EXPECT_TRUE(returned) << ThreadCount() << " threads (" << threads << " before), "
                        << HandleCount() << " handles (" << handles << " before), "
                        << RendererProcessIds().size() << " renderers (" << renderers
                        << " before)";
}

// The file goes away after it was opened: B still shows the drawing on the
// next background, from the bytes read at load. The transparent right half
// shows the checkerboard's grey squares, then the dark grey.
TEST_F(ViewerRenderingTest, BackgroundWithoutTheFile) {
  const std::wstring path = folder.Write(L"half.svg", kHalfRed);
  HWND viewer = Open(path);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(MoveFileW(path.c_str(), (path + L".gone").c_str()));
  const uint32_t kChecker = 0xCCCCCC, kDark = 0x404040, kRed = 0xFF0000;
  // 2:1 fitted into 300 x 200: rows 25 to 174; red left half, clear right.
  SendMessageW(viewer, WM_KEYDOWN, 'B', 0);
  Capture shown = CaptureClient(viewer);
  EXPECT_GT(shown.Count(kChecker, 150, 25, 300, 175), 150 * 150 / 4);
  EXPECT_EQ(shown.Count(kRed, 0, 25, 150, 175), 150 * 150);
  SendMessageW(viewer, WM_KEYDOWN, 'B', 0);
  shown = CaptureClient(viewer);
  EXPECT_EQ(shown.Count(kDark, 150, 40, 290, 175), 140 * 135);
  SendMessageW(viewer, WM_KEYDOWN, 'B', 0);  // back to white for the other tests
  WaitUntilDrawn(viewer);
}

}  // namespace
