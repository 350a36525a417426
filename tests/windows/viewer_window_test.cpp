// Viewer windows driven by messages: fit-state notifications, keys, mouse,
// wheel, cursors, resizing and a file that cannot be rendered.
//
// Where an expected outcome is "what the operation does", a twin window with
// the same state runs the operation directly and the two are compared.
#include <gtest/gtest.h>

#include <algorithm>

#include "../common/svg_pieces.h"
#include "raster/fit.h"
#include "temp_folder.h"
#include "viewer/hand_cursors.h"
#include "viewer/view_geometry.h"
#include "viewer/window_proc.h"
#include "viewer_harness.h"

namespace {

// 200 x 100 in four coloured quadrants.
std::string Quadrants(const char* topLeft) {
  return std::string("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>") +
         "<rect width='100' height='50' fill='" + topLeft + "'/>" +
         "<rect x='100' width='100' height='50' fill='#00ff00'/>" +
         "<rect y='50' width='100' height='50' fill='#0000ff'/>" +
         "<rect x='100' y='50' width='100' height='50' fill='#ffff00'/></svg>";
}

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kCyan = 0x00FFFF;

class ViewerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetParentClientSize(400, 300);
    path = folder.Write(L"quadrants.svg", Quadrants("#ff0000"));
    SetKeyboardState(std::vector<BYTE>(256, 0).data());
  }
  // Repaints the top-left quadrant of the file cyan, to tell a new render
  // from a kept raster.
  void RepaintFile() const { folder.Write(L"quadrants.svg", Quadrants("#00ffff")); }

  TempFolder folder;
  std::wstring path;
};

void ExpectSameView(const ViewerState* got, const ViewerState* want) {
  EXPECT_EQ(got->zoom, want->zoom);
  EXPECT_EQ(got->scrollX, want->scrollX);
  EXPECT_EQ(got->scrollY, want->scrollY);
  EXPECT_EQ(got->rasterWidth, want->rasterWidth);
  EXPECT_EQ(got->rasterHeight, want->rasterHeight);
}

TEST_F(ViewerWindowTest, FitStateNotificationCarriesTheSignExtendedCommand) {
  TestViewer viewer(path);
  std::vector<PostedCommand> commands = PumpCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, FitStateWParam(true));
  EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(viewer.window));
  EXPECT_EQ(LOWORD(commands[0].wParam), 1);
  EXPECT_EQ(HIWORD(commands[0].wParam), 0xFFFB);
#ifdef _WIN64
  EXPECT_EQ(uint64_t(commands[0].wParam) >> 32, 0xFFFFFFFFu);
#endif

  ZoomBySteps(viewer.state, viewer.window, +1, 10, 10);
  commands = PumpCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, FitStateWParam(false));
  EXPECT_EQ(LOWORD(commands[0].wParam), 0);
#ifdef _WIN64
  EXPECT_EQ(uint64_t(commands[0].wParam) >> 32, 0xFFFFFFFFu);
#endif

  // Input that changes no zoom tells the host nothing.
  viewer.Resize(400, 300);
  viewer.Mouse(WM_MOUSEMOVE, 50, 60);
  viewer.Mouse(WM_LBUTTONDOWN, 50, 60);
  viewer.Mouse(WM_MOUSEMOVE, 70, 90);
  viewer.Mouse(WM_LBUTTONUP, 70, 90);
  viewer.Wheel(60, 50, 50);
  EXPECT_TRUE(PumpCommands().empty());

  ResetToFit(viewer.state, viewer.window);
  commands = PumpCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, FitStateWParam(true));
}

TEST_F(ViewerWindowTest, ZoomLimitsStopEverything) {
  TestViewer viewer(path);
  PumpCommands();
  for (int32_t step = 1; step <= 22; ++step) {
    ZoomBySteps(viewer.state, viewer.window, +1, 200, 150);
    EXPECT_EQ(PumpCommands().size(), 1u) << "step " << step;
  }
  EXPECT_EQ(viewer.state->zoom, kMaxZoom);

  // A 23rd step neither renders (the repainted file stays unseen), nor
  // scrolls, nor notifies.
  const ViewerState before = *viewer.state;
  RepaintFile();
  ZoomBySteps(viewer.state, viewer.window, +1, 0, 0);
  viewer.Send(WM_KEYDOWN, VK_ADD);
  EXPECT_TRUE(PumpCommands().empty());
  EXPECT_EQ(viewer.state->raster, before.raster);
  ExpectSameView(viewer.state, &before);
  EXPECT_EQ(RasterPixel(viewer.state->raster, 0, 0), kRed);

  ResetToFit(viewer.state, viewer.window);
  PumpCommands();
  for (int32_t step = 1; step <= 25; ++step) viewer.Send(WM_KEYDOWN, VK_SUBTRACT);
  EXPECT_EQ(PumpCommands().size(), 25u);
  EXPECT_EQ(viewer.state->zoom, kMinZoom);
  // At 0.1 the drawing is fitted into a tenth of the client and centred.
  EXPECT_EQ(viewer.state->rasterWidth, 40);
  EXPECT_EQ(viewer.state->rasterHeight, 20);
  viewer.Send(WM_KEYDOWN, VK_SUBTRACT);
  EXPECT_TRUE(PumpCommands().empty());
}

#if !defined(_WIN64)
// The 32-bit host short of address space: 150 nested groups with opacity,
// each a layer as large as the raster, need about 4.6 GB at zoom 8 in a
// 400 x 300 window, more than any 32-bit process has. The zoom step fails
// for real and keeps the fitted picture, its zoom and its scroll.
TEST_F(ViewerWindowTest, ZoomBeyondTheAddressSpaceKeepsThePicture) {
  std::string layers = "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='300'>";
  for (int32_t depth = 0; depth < 150; ++depth) layers += "<g opacity='0.99'>";
  layers += "<rect width='400' height='300' fill='#ff0000'/>";
  for (int32_t depth = 0; depth < 150; ++depth) layers += "</g>";
  TestViewer viewer(folder.Write(L"layers.svg", layers + "</svg>"));
  ASSERT_NE(viewer.state->raster, nullptr);
  PumpCommands();
  const ViewerState before = *viewer.state;
  const Capture shown = CaptureClient(viewer.window);

  ZoomBySteps(viewer.state, viewer.window, +22, 200, 150);
  EXPECT_TRUE(PumpCommands().empty());
  EXPECT_EQ(viewer.state->raster, before.raster);
  ExpectSameView(viewer.state, &before);
  EXPECT_TRUE(CaptureClient(viewer.window).pixels == shown.pixels);
  // The viewer goes on working: a step it can draw is taken.
  ZoomBySteps(viewer.state, viewer.window, +1, 200, 150);
  EXPECT_EQ(viewer.state->zoom, NextZoom(1.0f, 1));
  EXPECT_EQ(PumpCommands().size(), 1u);
}
#endif

TEST_F(ViewerWindowTest, CappedRasterStopsGrowingWhileZoomStillRises) {
  SetParentClientSize(1200, 100);
  const std::wstring wide = folder.Write(
      L"wide.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='10'>"
                   "<rect width='1000' height='10' fill='#ff0000'/></svg>");
  TestViewer viewer(wide);
  viewer.state->zoom = 6.0f;
  RefreshRaster(viewer.state, viewer.window, Refresh::kAlways);
  PumpCommands();
  int32_t cappedSteps = 0;
  while (viewer.state->zoom < kMaxZoom) {
    const float zoom = viewer.state->zoom;
    ZoomBySteps(viewer.state, viewer.window, +1, 600, 50);
    EXPECT_GT(viewer.state->zoom, zoom);
    const std::vector<PostedCommand> commands = PumpCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, FitStateWParam(false));
    const int32_t box = int32_t(1200.0f * viewer.state->zoom + 0.5f);
    EXPECT_EQ(viewer.state->rasterWidth, std::min(box, kMaxRasterSide));
    ASSERT_NE(viewer.state->raster, nullptr);
    if (box > kMaxRasterSide) ++cappedSteps;
  }
  EXPECT_GE(cappedSteps, 2);  // several steps render the same 8192 pixels
  EXPECT_EQ(viewer.state->rasterWidth, kMaxRasterSide);
}

TEST_F(ViewerWindowTest, KeysZoomAroundTheLastMousePositionWhateverTheModifiers) {
  enum Action { kNothing, kZoomIn, kZoomOut, kFit, kPanLeft, kPanDown };
  const struct {
    WPARAM key;
    Action action;
  } cases[] = {
      {0x46, kFit},           {VK_OEM_PLUS, kZoomIn},    {VK_ADD, kZoomIn},
      {VK_OEM_MINUS, kZoomOut}, {VK_SUBTRACT, kZoomOut}, {0x66, kNothing},  // keypad 6
      {VK_LEFT, kPanLeft},    {VK_DOWN, kPanDown},       {'A', kNothing},
  };
  for (const bool control : {false, true}) {
    for (const auto& c : cases) {
      TestViewer viewer(path);
      TestViewer twin(path);
      for (const TestViewer* v : {&viewer, &twin}) {
        ZoomBySteps(v->state, v->window, +2, 200, 150);
        v->Mouse(WM_MOUSEMOVE, 120, 90);
      }
      PumpCommands();
      std::vector<BYTE> keys(256, 0);
      keys[VK_CONTROL] = keys[VK_LCONTROL] = control ? 0x80 : 0;
      SetKeyboardState(keys.data());

      EXPECT_EQ(viewer.Send(WM_KEYDOWN, c.key), 0);
      const std::vector<PostedCommand> commands = PumpCommands();
      switch (c.action) {
        case kZoomIn: ZoomBySteps(twin.state, twin.window, +1, 120, 90); break;
        case kZoomOut: ZoomBySteps(twin.state, twin.window, -1, 120, 90); break;
        case kFit: ResetToFit(twin.state, twin.window); break;
        case kPanLeft: PanBy(twin.state, twin.window, -kPanStep, 0); break;
        case kPanDown: PanBy(twin.state, twin.window, 0, kPanStep); break;
        case kNothing: break;
      }
      std::vector<PostedCommand> twinCommands = PumpCommands();
      ExpectSameView(viewer.state, twin.state);
      ASSERT_EQ(commands.size(), twinCommands.size()) << c.key << " control " << control;
      if (!commands.empty()) {
        EXPECT_EQ(commands[0].wParam, twinCommands[0].wParam);
      }
      if (c.action == kNothing || c.action == kPanLeft || c.action == kPanDown) {
        EXPECT_EQ(viewer.state->zoom, NextZoom(1.0f, 2)) << c.key;
      }
    }
  }
  SetKeyboardState(std::vector<BYTE>(256, 0).data());
}

TEST_F(ViewerWindowTest, DialogCodeAndErase) {
  TestViewer viewer(path);
  const HWND bare = CreateWindowExW(0, L"dorpane_test_viewer", L"", WS_CHILD, 0, 0, 50, 50,
                                    TestParent(), nullptr, GetModuleHandleW(nullptr), nullptr);
  for (const HWND window : {viewer.window, bare}) {
    EXPECT_EQ(SendMessageW(window, WM_GETDLGCODE, 0, 0), 0x84);
    EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, 0, 0), 1);
  }
  // Without a state, keys go to the default procedure and nothing is posted.
  SendMessageW(bare, WM_KEYDOWN, 0x46, 0);
  SendMessageW(bare, WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
  DestroyWindow(bare);
  std::vector<PostedCommand> commands = PumpCommands();
  ASSERT_EQ(commands.size(), 1u);  // only the viewer's own load
  EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(viewer.window));
}

TEST_F(ViewerWindowTest, DoubleClicks) {
  // Outside the toolbar: back to fit.
  {
    TestViewer viewer(path);
    ZoomBySteps(viewer.state, viewer.window, +3, 100, 100);
    PumpCommands();
    viewer.Mouse(WM_LBUTTONDBLCLK, 100, 200);
    const std::vector<PostedCommand> commands = PumpCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, FitStateWParam(true));
    EXPECT_EQ(viewer.state->zoom, 1.0f);
    EXPECT_EQ(viewer.state->scrollX, 0);
    EXPECT_EQ(viewer.state->scrollY, 0);
  }
  // On a button: it acts twice, once per button-down and once per
  // double-click, and zooms about the client centre, not the click.
  const struct {
    int32_t x, y;
    int32_t steps;  // 0: fit
  } buttons[] = {{310, 20, +1}, {327, 35, +1}, {345, 20, -1}, {380, 20, 0}};
  for (const auto& b : buttons) {
    TestViewer viewer(path);
    TestViewer twin(path);
    for (const TestViewer* v : {&viewer, &twin}) {
      ZoomBySteps(v->state, v->window, +1, 30, 30);
    }
    PumpCommands();
    viewer.Mouse(WM_LBUTTONDOWN, b.x, b.y);
    viewer.Mouse(WM_LBUTTONUP, b.x, b.y);
    viewer.Mouse(WM_LBUTTONDBLCLK, b.x, b.y);
    viewer.Mouse(WM_LBUTTONUP, b.x, b.y);
    EXPECT_FALSE(viewer.state->dragging);
    const std::vector<PostedCommand> commands = PumpCommands();
    for (int32_t i = 0; i < 2; ++i) {
      if (b.steps == 0) {
        ResetToFit(twin.state, twin.window);
      } else {
        ZoomBySteps(twin.state, twin.window, b.steps, 200, 150);
      }
    }
    const std::vector<PostedCommand> twinCommands = PumpCommands();
    ExpectSameView(viewer.state, twin.state);
    ASSERT_EQ(commands.size(), 2u) << b.x;
    EXPECT_EQ(commands[1].wParam, twinCommands[1].wParam);
  }
}

TEST_F(ViewerWindowTest, DragMovesTheDrawingWithTheMouseUpToTheEdges) {
  TestViewer viewer(path);
  // Fitted, the raster is no larger than the client: a drag moves nothing.
  viewer.Mouse(WM_LBUTTONDOWN, 100, 100);
  EXPECT_EQ(GetFocus(), viewer.window);
  EXPECT_EQ(GetCapture(), viewer.window);
  viewer.Mouse(WM_MOUSEMOVE, 30, 20);
  EXPECT_EQ(viewer.state->scrollX, 0);
  EXPECT_EQ(viewer.state->scrollY, 0);
  viewer.Mouse(WM_LBUTTONUP, 30, 20);
  EXPECT_FALSE(viewer.state->dragging);
  EXPECT_NE(GetCapture(), viewer.window);

  ZoomBySteps(viewer.state, viewer.window, +8, 200, 150);
  const int32_t startX = viewer.state->scrollX, startY = viewer.state->scrollY;
  ASSERT_GT(startX, 50);
  ASSERT_GT(startY, 20);
  const Capture before = CaptureClient(viewer.window);
  viewer.Mouse(WM_LBUTTONDOWN, 100, 200);
  EXPECT_TRUE(viewer.state->dragging);
  viewer.Mouse(WM_MOUSEMOVE, 150, 220);
  EXPECT_EQ(viewer.state->scrollX, startX - 50);
  EXPECT_EQ(viewer.state->scrollY, startY - 20);
  const Capture after = CaptureClient(viewer.window);
  // What was at (x, y) is now at (x + 50, y + 20): the drawing followed.
  for (int32_t y = 60; y < 280; y += 20) {
    for (int32_t x = 0; x < 340; x += 20) {
      EXPECT_EQ(after.At(x + 50, y + 20), before.At(x, y)) << x << "," << y;
    }
  }
  viewer.Mouse(WM_MOUSEMOVE, 5000, 5000);
  EXPECT_EQ(viewer.state->scrollX, 0);
  EXPECT_EQ(viewer.state->scrollY, 0);
  viewer.Mouse(WM_MOUSEMOVE, -5000, -5000);
  EXPECT_EQ(viewer.state->scrollX, viewer.state->rasterWidth - 400);
  EXPECT_EQ(viewer.state->scrollY, viewer.state->rasterHeight - 300);
  viewer.Mouse(WM_LBUTTONUP, 0, 0);
  viewer.Mouse(WM_MOUSEMOVE, 100, 100);  // no longer dragging: no pan
  EXPECT_EQ(viewer.state->scrollX, viewer.state->rasterWidth - 400);
  EXPECT_EQ(viewer.state->lastMouseX, 100);
}

TEST_F(ViewerWindowTest, CursorFollowsRasterSizeAndDragging) {
  TestViewer viewer(path);
  const HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  const HCURSOR marker = LoadCursorW(nullptr, MAKEINTRESOURCEW(32515));  // IDC_CROSS
  const LPARAM client = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
  auto cursorAfter = [&](LPARAM hit, LRESULT* result) {
    SetCursor(marker);
    *result = viewer.Send(WM_SETCURSOR, WPARAM(viewer.window), hit);
    return GetCursor();
  };
  LRESULT result = 0;
  EXPECT_EQ(cursorAfter(client, &result), arrow);  // fitted: nothing to pan
  EXPECT_EQ(result, TRUE);

  ZoomBySteps(viewer.state, viewer.window, +1, 200, 150);  // 440 wide in 400
  EXPECT_EQ(cursorAfter(client, &result), HandCursorOpen());
  EXPECT_NE(GetCursor(), arrow);
  EXPECT_EQ(result, TRUE);

  viewer.Mouse(WM_LBUTTONDOWN, 100, 100);
  EXPECT_EQ(cursorAfter(client, &result), HandCursorClosed());
  EXPECT_EQ(result, TRUE);
  // Outside the client area the default procedure decides.
  EXPECT_NE(cursorAfter(MAKELPARAM(HTCAPTION, WM_MOUSEMOVE), &result), HandCursorClosed());
  viewer.Mouse(WM_LBUTTONUP, 100, 100);

  // The cursors are this module's own two resources (the program links
  // them as the plug-in does), not a stand-in.
  const HMODULE module = GetModuleHandleW(nullptr);
  EXPECT_NE(HandCursorOpen(), nullptr);
  EXPECT_NE(HandCursorOpen(), HandCursorClosed());
  EXPECT_EQ(HandCursorOpen(), LoadCursorW(module, MAKEINTRESOURCEW(kHandCursorOpenId)));
  EXPECT_EQ(HandCursorClosed(), LoadCursorW(module, MAKEINTRESOURCEW(kHandCursorClosedId)));
}

TEST_F(ViewerWindowTest, ResizeRendersAgainAtTheCurrentZoom) {
  TestViewer viewer(path);
  ZoomBySteps(viewer.state, viewer.window, +1, 200, 150);
  viewer.Resize(300, 200);
  EXPECT_EQ(viewer.state->zoom, NextZoom(1.0f, 1));
  const FittedSize expected =
      FitIntoBox(200, 100, int32_t(300 * viewer.state->zoom + 0.5f),
                 int32_t(200 * viewer.state->zoom + 0.5f));
  EXPECT_EQ(viewer.state->rasterWidth, expected.width);
  EXPECT_EQ(viewer.state->rasterHeight, expected.height);
  EXPECT_EQ(viewer.state->clientWidth, 300);
  EXPECT_EQ(viewer.state->clientHeight, 200);
  EXPECT_TRUE(PumpCommands().size() == 2u);  // load and zoom; none for the resize

  // Same size: nothing is rendered, whether or not the raster fills its
  // box (a zoomed 2:1 drawing does not).
  const HBITMAP kept = viewer.state->raster;
  viewer.Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
  viewer.Resize(300, 200);
  EXPECT_EQ(viewer.state->raster, kept);
  // Another size renders, at the same zoom, from the bytes read at load:
  // the file changed since is not read.
  RepaintFile();
  viewer.Resize(301, 200);
  EXPECT_NE(viewer.state->raster, kept);
  EXPECT_EQ(viewer.state->clientWidth, 301);
  EXPECT_EQ(RasterPixel(viewer.state->raster, 0, 0), kRed);
  EXPECT_EQ(viewer.state->zoom, NextZoom(1.0f, 1));
  EXPECT_TRUE(PumpCommands().empty());
}

// In a 2000 x 1500 client nothing of the layered drawing can be drawn: every
// way of asking for a render there keeps the picture drawn for 400 x 300,
// with its zoom, background and scroll, and tells the host nothing.
TEST_F(ViewerWindowTest, EveryFailedRenderKeepsThePicture) {
  TestViewer viewer(folder.Write(L"layers.svg", LayeredQuadrants()));
  ASSERT_NE(viewer.state->raster, nullptr);
  ZoomBySteps(viewer.state, viewer.window, +1, 300, 250);
  PumpCommands();
  const ViewerState before = *viewer.state;
  ASSERT_NE(before.raster, nullptr);
  ASSERT_GT(before.scrollX, 0);
  ASSERT_GT(before.scrollY, 0);
  MoveWindow(viewer.window, 0, 0, 2000, 1500, TRUE);
  WaitUntilDrawn(viewer.window);
  const struct {
    const char* how;
    void (*act)(const TestViewer& viewer);
  } attempts[] = {
      {"resize", [](const TestViewer& v) { v.Send(WM_SIZE, 0, MAKELPARAM(2000, 1500)); }},
      {"F", [](const TestViewer& v) { v.Send(WM_KEYDOWN, 0x46); }},
      {"double-click", [](const TestViewer& v) { v.Mouse(WM_LBUTTONDBLCLK, 100, 200); }},
      {"toolbar fit", [](const TestViewer& v) { v.Mouse(WM_LBUTTONDOWN, 2000 - 20, 20); }},
      {"toolbar zoom", [](const TestViewer& v) { v.Mouse(WM_LBUTTONDOWN, 2000 - 90, 20); }},
      {"wheel", [](const TestViewer& v) { v.Wheel(-120, 200, 150); }},
      {"B", [](const TestViewer& v) { v.Send(WM_KEYDOWN, 0x42); }},
  };
  for (const auto& attempt : attempts) {
    SCOPED_TRACE(attempt.how);
    attempt.act(viewer);
    viewer.Mouse(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(viewer.state->raster, before.raster);
    EXPECT_EQ(viewer.state->zoom, before.zoom);
    EXPECT_EQ(viewer.state->background, before.background);
    EXPECT_EQ(viewer.state->rasterWidth, before.rasterWidth);
    EXPECT_EQ(viewer.state->rasterHeight, before.rasterHeight);
    EXPECT_EQ(viewer.state->ticket, 0u);
    EXPECT_TRUE(PumpCommands().empty());
  }
  // Back at the size it was drawn for, the picture shows as it was, from
  // the scroll the larger window clamped to the raster's top-left.
  viewer.Resize(400, 300);
  EXPECT_EQ(viewer.state->raster, before.raster);
  EXPECT_EQ(viewer.state->zoom, before.zoom);
  EXPECT_EQ(viewer.state->scrollX, 0);
  EXPECT_EQ(viewer.state->scrollY, 0);
  const Capture shown = CaptureClient(viewer.window);
  EXPECT_EQ(shown.At(150, 100), RasterPixel(before.raster, 150, 100));
  // And it goes on working there.
  viewer.Send(WM_KEYDOWN, 0x46);
  EXPECT_EQ(viewer.state->zoom, 1.0f);
  EXPECT_NE(viewer.state->raster, before.raster);
  EXPECT_EQ(PumpCommands().size(), 1u);
}

TEST_F(ViewerWindowTest, WheelZoomsAroundThePointerWholeNotchesOnly) {
  TestViewer viewer(path);
  TestViewer twin(path);
  PumpCommands();
  viewer.Wheel(40, 300, 100);
  viewer.Wheel(40, 300, 100);
  EXPECT_TRUE(PumpCommands().empty());
  EXPECT_EQ(viewer.state->zoom, 1.0f);
  viewer.Wheel(40, 300, 100);
  ZoomBySteps(twin.state, twin.window, +1, 300, 100);
  EXPECT_EQ(PumpCommands().size(), 2u);
  ExpectSameView(viewer.state, twin.state);
  EXPECT_EQ(viewer.state->wheelRemainder, 0);

  viewer.Wheel(-250, 50, 250);
  ZoomBySteps(twin.state, twin.window, -2, 50, 250);
  ExpectSameView(viewer.state, twin.state);
  EXPECT_EQ(viewer.state->wheelRemainder, -10);
  EXPECT_EQ(viewer.state->zoom, NextZoom(NextZoom(1.0f, 1), -2));
}

TEST_F(ViewerWindowTest, UnrenderableFileShowsMessageUntilFixed) {
  const std::wstring broken = folder.Write(L"broken.svg", "this is not a drawing");
  TestViewer viewer(broken);
  EXPECT_EQ(viewer.state->raster, nullptr);
  std::vector<PostedCommand> commands = PumpCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, FitStateWParam(true));

  // The message is in the middle, and nothing else is drawn (no toolbar).
  const Capture shown = CaptureClient(viewer.window);
  const uint32_t white = 0xFFFFFF;
  const int32_t markedInMiddle = 200 * 40 - shown.Count(white, 100, 130, 300, 170);
  const int32_t marked = 400 * 300 - shown.Count(white, 0, 0, 400, 300);
  EXPECT_GT(markedInMiddle, 50);
  EXPECT_EQ(marked, markedInMiddle);

  // Clicks, double-clicks, the wheel and zoom keys do nothing.
  viewer.Mouse(WM_LBUTTONDOWN, 310, 20);
  viewer.Mouse(WM_LBUTTONDOWN, 100, 100);
  EXPECT_FALSE(viewer.state->dragging);
  EXPECT_NE(GetCapture(), viewer.window);
  viewer.Mouse(WM_LBUTTONUP, 100, 100);
  viewer.Mouse(WM_LBUTTONDBLCLK, 100, 100);
  viewer.Wheel(120, 100, 100);
  viewer.Wheel(100, 100, 100);
  viewer.Send(WM_KEYDOWN, VK_ADD);
  EXPECT_EQ(viewer.state->wheelRemainder, 0);
  EXPECT_EQ(viewer.state->zoom, 1.0f);
  EXPECT_TRUE(PumpCommands().empty());

  // F reads the file again.
  folder.Write(L"broken.svg", Quadrants("#ff0000"));
  viewer.Send(WM_KEYDOWN, 0x46);
  ASSERT_NE(viewer.state->raster, nullptr);
  commands = PumpCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, FitStateWParam(true));
  EXPECT_EQ(CaptureClient(viewer.window).At(50, 100), kRed);
}

}  // namespace
