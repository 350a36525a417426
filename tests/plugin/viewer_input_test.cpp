// Moving around a zoomed drawing through the exports: arrow, page, Home and
// End keys and the horizontal wheel; a drag that ends when the capture is
// lost; a zoom step that cannot be drawn keeps the picture; the wait cursor
// while a render runs.
#include <atomic>
#include <thread>
#include <vector>

#include "../common/svg_pieces.h"
#include "fixtures.h"

namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr int kStep = 20;  // an arrow key at 96 DPI
constexpr int kPage = kHostHeight - kStep;

// 200 x 100, blue with a green frame and two 2 x 2 markers: the red one in
// the middle tells the scroll position, the yellow one to the left stays
// in sight for a page up and down from the top, the frame shows the
// raster's edges.
const char kMarked[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
    "<rect width='200' height='100' fill='#00ff00'/>"
    "<rect x='2' y='2' width='196' height='96' fill='#0000ff'/>"
    "<rect x='100' y='50' width='2' height='2' fill='#ff0000'/>"
    "<rect x='50' y='47.5' width='2' height='2' fill='#ffff00'/></svg>";

struct Point {
  int x, y;
};

// Top-left pixel of a marker's pure colour.
Point MarkerAt(const Capture& shown, uint32_t colour = kRed) {
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      if (shown.At(x, y) == colour) return {x, y};
    }
  }
  return {-1, -1};
}

class ViewerInputTest : public ListerTest {
 protected:
  // A viewer zoomed ten steps around the centre: a 778 x 389 raster in the
  // 300 x 200 host, with the marker near the centre.
  HWND OpenZoomed() {
    HWND viewer = Open(folder.Write(L"marked.svg", kMarked));
    if (viewer == nullptr) return nullptr;
    for (int step = 0; step < 10; ++step) SendMessageW(viewer, WM_KEYDOWN, VK_ADD, 0);
    TakeCommands(host);
    return viewer;
  }
};

TEST_F(ViewerInputTest, KeysPanByStepsPagesAndToTheCorners) {
  HWND viewer = OpenZoomed();
  ASSERT_NE(viewer, nullptr);
  const Point start = MarkerAt(CaptureClient(viewer));
  ASSERT_GT(start.x, kStep);
  ASSERT_GT(start.y, kStep);
  const struct {
    WPARAM key;
    int dx, dy;  // how far the marker moves on the screen
  } moves[] = {{VK_RIGHT, -kStep, 0}, {VK_RIGHT, -kStep, 0}, {VK_LEFT, kStep, 0},
               {VK_DOWN, 0, -kStep},  {VK_UP, 0, kStep},     {VK_LEFT, kStep, 0}};
  Point at = start;
  for (const auto& move : moves) {
    EXPECT_EQ(SendMessageW(viewer, WM_KEYDOWN, move.key, 0), 0);
    const Point now = MarkerAt(CaptureClient(viewer));
    EXPECT_EQ(now.x, at.x + move.dx) << "key " << move.key;
    EXPECT_EQ(now.y, at.y + move.dy) << "key " << move.key;
    at = now;
  }
  EXPECT_EQ(at.x, start.x);
  EXPECT_EQ(at.y, start.y);

  // Home: the raster's top-left corner in the client's. Page Down and Up
  // move a window height less one step.
  SendMessageW(viewer, WM_KEYDOWN, VK_HOME, 0);
  Capture shown = CaptureClient(viewer);
  EXPECT_EQ(shown.At(0, 0), kGreen);
  EXPECT_EQ(shown.At(12, 12), kBlue);
  const Point top = MarkerAt(shown, kYellow);
  ASSERT_GE(top.y, kPage);
  SendMessageW(viewer, WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_EQ(MarkerAt(CaptureClient(viewer), kYellow).y, top.y - kPage);
  SendMessageW(viewer, WM_KEYDOWN, VK_PRIOR, 0);
  EXPECT_EQ(MarkerAt(CaptureClient(viewer), kYellow).y, top.y);
  // End: the bottom-right corner.
  SendMessageW(viewer, WM_KEYDOWN, VK_END, 0);
  shown = CaptureClient(viewer);
  EXPECT_EQ(shown.At(kHostWidth - 1, kHostHeight - 1), kGreen);
  EXPECT_EQ(shown.At(kHostWidth - 12, kHostHeight - 12), kBlue);
  EXPECT_EQ(shown.At(0, kHostHeight - 1), kGreen);
  EXPECT_EQ(shown.At(0, 12), kBlue);
  // Past the edge nothing moves.
  SendMessageW(viewer, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(viewer, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(viewer, WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_TRUE(CaptureClient(viewer).pixels == shown.pixels);
  // Panning changes no zoom: the host hears nothing.
  EXPECT_TRUE(TakeCommands(host).empty());
}

TEST_F(ViewerInputTest, HorizontalWheelPansSidewaysThreeStepsANotch) {
  HWND viewer = OpenZoomed();
  ASSERT_NE(viewer, nullptr);
  const Point start = MarkerAt(CaptureClient(viewer));
  const struct {
    int delta, dx;
  } turns[] = {{120, -3 * kStep}, {-240, 6 * kStep}, {40, -kStep}, {80, -2 * kStep}};
  Point at = start;
  for (const auto& turn : turns) {
    SendMessageW(viewer, WM_MOUSEHWHEEL, MAKEWPARAM(0, WORD(short(turn.delta))),
                 MAKELPARAM(150, 100));
    const Point now = MarkerAt(CaptureClient(viewer));
    EXPECT_EQ(now.x, at.x + turn.dx) << turn.delta;
    EXPECT_EQ(now.y, at.y) << turn.delta;
    at = now;
  }
  EXPECT_TRUE(TakeCommands(host).empty());
}

TEST_F(ViewerInputTest, FittedDrawingDoesNotPan) {
  HWND viewer = Open(folder.Write(L"marked.svg", kMarked));
  ASSERT_NE(viewer, nullptr);
  TakeCommands(host);
  const Capture fitted = CaptureClient(viewer);
  for (const WPARAM key : {VK_RIGHT, VK_DOWN, VK_NEXT, VK_END}) {
    SendMessageW(viewer, WM_KEYDOWN, key, 0);
  }
  SendMessageW(viewer, WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(150, 100));
  EXPECT_TRUE(CaptureClient(viewer).pixels == fitted.pixels);
  EXPECT_TRUE(TakeCommands(host).empty());
}

// A drag ends when another window takes the capture or the system cancels
// modes; later moves without a button no longer pan.
TEST_F(ViewerInputTest, LosingTheCaptureEndsTheDrag) {
  HWND viewer = OpenZoomed();
  ASSERT_NE(viewer, nullptr);
  const Point start = MarkerAt(CaptureClient(viewer));
  // A live drag pans.
  SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 100));
  ASSERT_EQ(GetCapture(), viewer);
  SendMessageW(viewer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(140, 100));
  EXPECT_EQ(MarkerAt(CaptureClient(viewer)).x, start.x - 10);
  const struct {
    const char* how;
    void (*lose)(HWND host, HWND viewer);
  } cases[] = {
      {"another window takes the capture", [](HWND h, HWND) { SetCapture(h); }},
      {"WM_CANCELMODE", [](HWND, HWND v) { SendMessageW(v, WM_CANCELMODE, 0, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 100));
    ASSERT_EQ(GetCapture(), viewer);
    c.lose(host, viewer);
    EXPECT_NE(GetCapture(), viewer);
    const Capture before = CaptureClient(viewer);
    SendMessageW(viewer, WM_MOUSEMOVE, 0, MAKELPARAM(100, 60));
    EXPECT_TRUE(CaptureClient(viewer).pixels == before.pixels) << "the drag went on";
    ReleaseCapture();
  }
  EXPECT_TRUE(TakeCommands(host).empty());
}

// Nothing of the layered drawing can be drawn in a 2000 x 1500 window (its
// layers are over the memory budget there): a resize to it, zoom steps
// (keys, wheel, toolbar), fit (F, double-click, toolbar, the host's command)
// and B there keep the picture. The host hears of each zoom change as it
// is made, and of fit off again when a failed reset takes the view back.
// Back at the size it was drawn for, the same picture shows, and zooming
// goes on.
TEST_F(ViewerInputTest, RendersThatCannotBeDrawnKeepThePicture) {
  const std::wstring path = folder.Write(L"layers.svg", LayeredQuadrants());
  HWND viewer = Open(path);
  ASSERT_NE(viewer, nullptr);
  SendMessageW(viewer, WM_KEYDOWN, VK_ADD, 0);
  // From the top-left corner, where the larger window's clamp leaves it.
  SendMessageW(viewer, WM_KEYDOWN, VK_HOME, 0);
  TakeCommands(host);
  const Capture zoomed = CaptureClient(viewer);
  ASSERT_NE(zoomed.At(10, 100), kWhite);

  MoveWindow(viewer, 0, 0, 2000, 1500, TRUE);
  POINT screen{150, 100};
  ClientToScreen(viewer, &screen);
  const std::vector<WPARAM> none, off = {FitNotification(false)},
                                  onThenOff = {FitNotification(true), FitNotification(false)};
  const struct {
    const char* how;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const std::vector<WPARAM>& heard;
  } attempts[] = {
      {"+", WM_KEYDOWN, VK_ADD, 0, off},
      {"-", WM_KEYDOWN, VK_SUBTRACT, 0, off},
      {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(screen.x, screen.y), off},
      {"toolbar zoom in", WM_LBUTTONDOWN, 0, MAKELPARAM(2000 - 100 + 5, 20), off},
      {"toolbar fit", WM_LBUTTONDOWN, 0, MAKELPARAM(2000 - 36 + 5, 20), onThenOff},
      {"F", WM_KEYDOWN, 'F', 0, onThenOff},
      {"double-click", WM_LBUTTONDBLCLK, 0, MAKELPARAM(150, 150), onThenOff},
      {"B", WM_KEYDOWN, 'B', 0, none},
  };
  const auto heard = [&] {
    std::vector<WPARAM> notices;
    for (const Posted& posted : TakeCommands(host)) notices.push_back(posted.wParam);
    return notices;
  };
  for (const auto& attempt : attempts) {
    SCOPED_TRACE(attempt.how);
    SendMessageW(viewer, attempt.message, attempt.wParam, attempt.lParam);
    SendMessageW(viewer, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(heard(), attempt.heard);
  }
  EXPECT_EQ(plugin.ListSendCommand(viewer, 2, 2), 0);  // the host's fit command
  EXPECT_EQ(heard(), onThenOff);

  MoveWindow(viewer, 0, 0, kHostWidth, kHostHeight, TRUE);
  EXPECT_TRUE(CaptureClient(viewer).pixels == zoomed.pixels) << "the picture was lost";
  SendMessageW(viewer, WM_KEYDOWN, VK_ADD, 0);
  const std::vector<Posted> posted = TakeCommands(host);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, FitNotification(false));
  EXPECT_FALSE(CaptureClient(viewer).pixels == zoomed.pixels);
}

// The pointer's shape as the viewer's thread sets it, sampled from another
// thread that shares its input state while the main thread renders.
class CursorWatch {
 public:
  CursorWatch() : watcher_([this] { Watch(); }) {
    while (!ready_) std::this_thread::yield();
  }
  ~CursorWatch() { Stop(); }
  bool Stop() {
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
    return sawWait_;
  }

 private:
  void Watch() {
    AttachThreadInput(GetCurrentThreadId(), mainThread_, TRUE);
    const HCURSOR wait = LoadCursorW(nullptr, MAKEINTRESOURCEW(32514));  // IDC_WAIT
    ready_ = true;
    while (!stop_) {
      if (GetCursor() == wait) sawWait_ = true;
    }
    AttachThreadInput(GetCurrentThreadId(), mainThread_, FALSE);
  }

  DWORD mainThread_ = GetCurrentThreadId();
  std::atomic<bool> ready_{false}, stop_{false}, sawWait_{false};
  std::thread watcher_;
};

// Lifts the suite's host above every other window at a given left edge for
// one test, and puts it back as the other tests expect it.
class RaisedHost {
 public:
  RaisedHost(HWND host, int left) : host_(host) {
    SetWindowPos(host_, HWND_TOPMOST, left, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ~RaisedHost() {
    SetWindowPos(host_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  }

 private:
  HWND host_;
};

// A drawing that takes a while to render: many overlapping strokes.
std::string SlowDrawing() {
  std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
      "<g fill='none' stroke='#204080' stroke-width='3' opacity='0.9'>";
  for (int i = 0; i < 4000; ++i) {
    svg += "<circle cx='" + std::to_string(i % 200) + "' cy='" + std::to_string(i % 97) +
           "' r='" + std::to_string(10 + i % 40) + "'/>";
  }
  return svg + "</g></svg>";
}

TEST_F(ViewerInputTest, WaitCursorWhileRenderingOnlyOverTheViewer) {
  HWND viewer = Open(folder.Write(L"slow.svg", SlowDrawing()));
  ASSERT_NE(viewer, nullptr);
  const HCURSOR wait = LoadCursorW(nullptr, MAKEINTRESOURCEW(32514));
  const HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));

  // The other architecture's tests run at the same time on the same desktop:
  // keep this host above their windows, and away from where their copy of
  // this test puts its own.
  RaisedHost raised(host, sizeof(void*) == 8 ? 0 : 2 * kHostWidth);
  POINT over{kHostWidth / 2, kHostHeight / 2};
  ClientToScreen(viewer, &over);
  ASSERT_TRUE(SetCursorPos(over.x, over.y));
  ASSERT_EQ(WindowFromPoint(over), viewer);
  SetCursor(arrow);
  {
    CursorWatch watch;
    SendMessageW(viewer, WM_KEYDOWN, VK_ADD, 0);
    EXPECT_TRUE(watch.Stop()) << "no wait cursor while zooming";
  }
  EXPECT_EQ(GetCursor(), arrow) << "the cursor was not restored";

  RECT frame{};
  GetWindowRect(host, &frame);
  ASSERT_TRUE(SetCursorPos(frame.right + 20, frame.bottom + 20));
  {
    CursorWatch watch;
    SendMessageW(viewer, WM_KEYDOWN, VK_ADD, 0);
    EXPECT_FALSE(watch.Stop()) << "wait cursor away from the viewer";
  }
  EXPECT_NE(GetCursor(), wait);
}

}  // namespace
