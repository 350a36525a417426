// What a viewer window paints, read back from the screen, and what it
// leaves behind: the raster on white at its offset and scroll position, the
// toolbar buttons, the state freed on destroy, no GDI objects left over.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>

#include "temp_folder.h"
#include "viewer/paint.h"
#include "viewer/toolbar.h"
#include "viewer/window_proc.h"
#include "viewer_harness.h"

namespace {

const char kQuadrants[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
    "<rect width='100' height='50' fill='#ff0000'/>"
    "<rect x='100' width='100' height='50' fill='#00ff00'/>"
    "<rect y='50' width='100' height='50' fill='#0000ff'/>"
    "<rect x='100' y='50' width='100' height='50' fill='#ffff00'/></svg>";

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kFace = 0xF0F0F0;
constexpr uint32_t kBorder = 0xA0A0A0;
constexpr uint32_t kGlyph = 0x404040;

bool InToolbar(int32_t x, int32_t y, int32_t clientWidth) {
  return y >= 8 && y < 36 && x >= clientWidth - 100 && x < clientWidth - 8;
}

class ViewerPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetParentClientSize(400, 300);
    path = folder.Write(L"quadrants.svg", kQuadrants);
  }
  // Every client pixel outside the toolbar is the raster pixel at
  // (x - left + scrollX, y - top + scrollY) inside the raster's rectangle,
  // and white outside it.
  void ExpectRasterAt(const TestViewer& viewer, int32_t left, int32_t top) {
    const Capture shown = CaptureClient(viewer.window);
    const ViewerState* state = viewer.state;
    const int32_t right = left + std::min(state->rasterWidth, 400);
    const int32_t bottom = top + std::min(state->rasterHeight, 300);
    int32_t mismatches = 0;
    for (int32_t y = 0; y < 300; y += 3) {
      for (int32_t x = 0; x < 400; x += 3) {
        if (InToolbar(x, y, 400)) continue;
        const bool onRaster = x >= left && x < right && y >= top && y < bottom;
        const uint32_t want =
            onRaster ? RasterPixel(state->raster, x - left + state->scrollX,
                                   y - top + state->scrollY)
                     : kWhite;
        if (shown.At(x, y) != want && ++mismatches < 5) {
          ADD_FAILURE() << "at " << x << "," << y << std::hex << " shown " << shown.At(x, y)
                        << " want " << want;
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }

  TempFolder folder;
  std::wstring path;
};

TEST_F(ViewerPaintTest, FittedRasterIsCentredOnWhite) {
  TestViewer viewer(path);
  // 200 x 100 fitted into 400 x 300: 400 x 200, 50 pixels of white above.
  ASSERT_EQ(viewer.state->rasterWidth, 400);
  ASSERT_EQ(viewer.state->rasterHeight, 200);
  ExpectRasterAt(viewer, 0, 50);
  const Capture shown = CaptureClient(viewer.window);
  EXPECT_EQ(shown.At(100, 100), 0xFF0000u);
  EXPECT_EQ(shown.At(300, 100), 0x00FF00u);
  EXPECT_EQ(shown.At(100, 200), 0x0000FFu);
  EXPECT_EQ(shown.At(300, 200), 0xFFFF00u);
  EXPECT_EQ(shown.At(200, 49), kWhite);
  EXPECT_EQ(shown.At(200, 250), kWhite);

  // One step out: box 364 x 273, raster 364 x 182, at (18, 59).
  ZoomBySteps(viewer.state, viewer.window, -1, 200, 150);
  ASSERT_EQ(viewer.state->rasterWidth, 364);
  ASSERT_EQ(viewer.state->rasterHeight, 182);
  ExpectRasterAt(viewer, 18, 59);
  const Capture smaller = CaptureClient(viewer.window);
  EXPECT_EQ(smaller.At(17, 100), kWhite);
  EXPECT_EQ(smaller.At(18, 100), 0xFF0000u);
  EXPECT_EQ(smaller.At(381, 200), 0xFFFF00u);
  EXPECT_EQ(smaller.At(382, 200), kWhite);
}

TEST_F(ViewerPaintTest, LargerRasterIsShownFromTheScrollPosition) {
  TestViewer viewer(path);
  ZoomBySteps(viewer.state, viewer.window, +6, 200, 150);
  ASSERT_GT(viewer.state->rasterWidth, 400);
  ASSERT_GT(viewer.state->rasterHeight, 300);
  ExpectRasterAt(viewer, 0, 0);
  viewer.Mouse(WM_LBUTTONDOWN, 200, 200);
  viewer.Mouse(WM_MOUSEMOVE, 230, 150);
  viewer.Mouse(WM_LBUTTONUP, 230, 150);
  ExpectRasterAt(viewer, 0, 0);
  // Wide but not tall: scrolled across, centred top to bottom.
  viewer.Resize(400, 600);
  ASSERT_GT(viewer.state->rasterWidth, 400);
  ASSERT_LT(viewer.state->rasterHeight, 600);
  SetParentClientSize(400, 300);
}

TEST_F(ViewerPaintTest, ToolbarButtonsAtTheirRectangles) {
  TestViewer viewer(path);
  ZoomBySteps(viewer.state, viewer.window, +4, 200, 150);  // raster under the toolbar too
  const Capture shown = CaptureClient(viewer.window);
  const int32_t lefts[] = {300, 332, 364};
  int32_t glyphs[3] = {};
  for (int32_t button = 0; button < 3; ++button) {
    const int32_t l = lefts[button], t = 8, r = l + 28, b = 36;
    int32_t border = 0, face = 0, others = 0;
    for (int32_t y = t; y < b; ++y) {
      for (int32_t x = l; x < r; ++x) {
        const uint32_t pixel = shown.At(x, y);
        const bool edge = x == l || x == r - 1 || y == t || y == b - 1;
        if (edge) {
          border += pixel == kBorder;
        } else {
          face += pixel == kFace;
          glyphs[button] += pixel == kGlyph;
          others += pixel != kFace && pixel != kGlyph;
        }
      }
    }
    EXPECT_EQ(border, 4 * 27) << "button " << button;
    EXPECT_EQ(others, 0) << "button " << button;
    EXPECT_GT(face, 26 * 26 / 2) << "button " << button;
    EXPECT_GT(glyphs[button], 20) << "button " << button;
    // Just outside: the raster, not the button.
    for (const POINT p : {POINT{l - 1, 20}, POINT{r, 20}, POINT{l + 10, b}, POINT{l + 10, t - 1}}) {
      EXPECT_NE(shown.At(p.x, p.y), kBorder) << p.x << "," << p.y;
      EXPECT_NE(shown.At(p.x, p.y), kFace) << p.x << "," << p.y;
    }
  }
  EXPECT_GT(glyphs[0], glyphs[1]);  // the plus bar
  // Centre of the fit button is empty, a bracket corner is drawn.
  EXPECT_EQ(shown.At(364 + 14, 8 + 14), kFace);
  EXPECT_EQ(shown.At(364 + 6, 8 + 8), kGlyph);
}

// The margin is filled around the picture's rectangle, never over it: a
// paint that filled the whole client first would flash the margin's colour
// where the drawing is about to go.
TEST(FillMargin, FillsAroundThePictureOnly) {
  constexpr uint32_t kMarker = 0x123456;
  constexpr uint32_t kMargin = 0x404040;
  const struct {
    const char* what;
    VisibleRegion picture;
  } cases[] = {
      {"centred", {100, 50, 200, 100, 0, 0}},
      {"wide, centred top to bottom", {0, 100, 400, 100, 30, 0}},
      {"tall, centred left to right", {150, 0, 100, 300, 0, 40}},
      {"covering the client", {0, 0, 400, 300, 10, 10}},
      {"odd spare room", {99, 1, 201, 297, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Capture painted = DrawnPixels(400, 300, [&](HDC dc) {
      const HBRUSH marker = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
      const RECT client{0, 0, 400, 300};
      FillRect(dc, &client, marker);
      DeleteObject(marker);
      FillMargin(dc, client, c.picture, RGB(0x40, 0x40, 0x40));
    });
    ASSERT_EQ(painted.width, 400);
    const int32_t left = c.picture.destinationX, top = c.picture.destinationY;
    const int32_t right = left + c.picture.width, bottom = top + c.picture.height;
    const int32_t pictureArea = c.picture.width * c.picture.height;
    EXPECT_EQ(painted.Count(kMarker, left, top, right, bottom), pictureArea);
    EXPECT_EQ(painted.Count(kMargin, 0, 0, 400, 300), 400 * 300 - pictureArea);
  }
}

struct ObjectCounts {
  int32_t created = 0, deleted = 0;
};

int CALLBACK CountObjectRecords(HDC, HANDLETABLE*, const ENHMETARECORD* record, int,
                                LPARAM data) {
  ObjectCounts* counts = reinterpret_cast<ObjectCounts*>(data);
  if (record->iType == EMR_CREATEBRUSHINDIRECT || record->iType == EMR_CREATEPEN ||
      record->iType == EMR_EXTCREATEPEN) {
    ++counts->created;
  }
  if (record->iType == EMR_DELETEOBJECT) ++counts->deleted;
  return 1;
}

// DrawToolbarButton recorded into a metafile: every brush and pen it creates
// is deleted, and the dc's brush and pen are restored.
TEST(DrawToolbarButton, DeletesWhatItCreatesAndRestoresTheSelection) {
  for (const ToolbarButton kind :
       {ToolbarButton::ZoomIn, ToolbarButton::ZoomOut, ToolbarButton::Fit}) {
    const HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
    const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    DrawToolbarButton(dc, RECT{10, 10, 38, 38}, kind, 96);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    const HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    ObjectCounts counts;
    EnumEnhMetaFile(nullptr, metafile, CountObjectRecords, &counts, nullptr);
    DeleteEnhMetaFile(metafile);
    EXPECT_EQ(counts.created, 3) << int(kind);  // face brush, border pen, glyph pen
    EXPECT_EQ(counts.deleted, counts.created) << int(kind);
  }
}

// Wraps the viewer's procedure to see the user-data slot right after the
// viewer has handled WM_DESTROY.
LONG_PTR slotAfterDestroy = -1;
LRESULT CALLBACK WatchDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = ViewerWndProc(window, message, wParam, lParam);
  if (message == WM_DESTROY) slotAfterDestroy = GetWindowLongPtrW(window, GWLP_USERDATA);
  return result;
}

TEST_F(ViewerPaintTest, DestroyFreesTheStateOnceAndClearsTheSlot) {
  TestViewer viewer(path);
  const HBITMAP raster = viewer.state->raster;
  EXPECT_EQ(GetObjectType(raster), DWORD(OBJ_BITMAP));
  SetWindowLongPtrW(viewer.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchDestroy));
  PumpCommands();

  viewer.Send(WM_DESTROY);
  EXPECT_EQ(slotAfterDestroy, 0);
  EXPECT_EQ(GetObjectType(raster), 0u);  // the raster is gone with the state
  viewer.state = nullptr;

  // Later messages find no state: nothing happens, nothing is posted, and a
  // second WM_DESTROY frees nothing again (the heap stays consistent).
  InvalidateRect(viewer.window, nullptr, FALSE);
  UpdateWindow(viewer.window);
  viewer.Send(WM_KEYDOWN, 0x46);
  viewer.Send(WM_KEYDOWN, VK_ADD);
  viewer.Mouse(WM_LBUTTONDOWN, 100, 100);
  viewer.Mouse(WM_MOUSEMOVE, 120, 100);
  viewer.Mouse(WM_LBUTTONDBLCLK, 100, 100);
  viewer.Wheel(240, 100, 100);
  viewer.Send(WM_SIZE, 0, MAKELPARAM(400, 300));
  viewer.Send(WM_SETCURSOR, WPARAM(viewer.window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  slotAfterDestroy = -1;
  DestroyWindow(viewer.window);
  EXPECT_EQ(slotAfterDestroy, 0);
  EXPECT_TRUE(PumpCommands().empty());
  EXPECT_EQ(_heapchk(), _HEAPOK);
}

// Committed private memory; Wine reports it as PagefileUsage (its
// PrivateUsage stays 0).
SIZE_T CommittedBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PagefileUsage;
}

// GDI objects alive in this process. GetGuiResources counts nothing under
// Wine, so the handle table is read instead: every 16-bit handle value, of
// which GDI takes the object's index (callers check that it sees a new
// object, so a platform where this counts nothing fails instead of passing).
int32_t LiveGdiObjects() {
  int32_t count = 0;
  for (UINT_PTR value = 1; value < 0x10000; ++value) {
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(value)) != 0) ++count;
  }
  return count;
}

// Over many paints and zoom steps no GDI object is left behind (a brush or
// pen leaked per paint would add 300), and no memory: each step makes a
// 400 x 200 or 440 x 220 raster (over 234 KB), so a raster kept per step
// would add more than 70 MB over 300 steps. The memory allowance covers
// heap growth that is not a leak and is far below one leaked raster per
// step.
TEST_F(ViewerPaintTest, ManyPaintsAndZoomStepsLeakNothing) {
  TestViewer viewer(path);
  auto cycle = [&](int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      ZoomBySteps(viewer.state, viewer.window, i % 2 == 0 ? +1 : -1, 200, 150);
      UpdateWindow(viewer.window);
      InvalidateRect(viewer.window, nullptr, FALSE);
      UpdateWindow(viewer.window);
      PumpCommands();
    }
  };
  cycle(20);
  const int32_t objectsBefore = LiveGdiObjects();
  const HBRUSH probe = CreateSolidBrush(RGB(1, 2, 3));
  ASSERT_EQ(LiveGdiObjects(), objectsBefore + 1) << "the count does not see a new brush";
  DeleteObject(probe);
  const SIZE_T before = CommittedBytes();
  cycle(300);
  const SIZE_T after = CommittedBytes();
  EXPECT_EQ(LiveGdiObjects(), objectsBefore);
  ASSERT_GT(before, 0u);
  EXPECT_LT(after, before + 8 * 1024 * 1024) << "grew by " << (after - before);
  std::printf("committed memory over 300 steps: %lld bytes\n", (long long)after - (long long)before);
}

}  // namespace
