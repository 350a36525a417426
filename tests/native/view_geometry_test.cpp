// Zoom steps, anchoring, clamps, wheel and the visible part, without a window.
#include "viewer/view_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(NextZoom, StepsInFromFit) {
  EXPECT_EQ(NextZoom(1.0f, 1), 1.1f);
  EXPECT_EQ(NextZoom(1.1f, 1), 1.21f);
  EXPECT_EQ(NextZoom(1.0f, 2), 1.21f);
  EXPECT_EQ(NextZoom(1.21f, -2), 1.0f);
}

TEST(NextZoom, TwentyTwoStepsInReachTheUpperLimit) {
  float zoom = 1.0f;
  for (int32_t step = 1; step <= 21; ++step) {
    zoom = NextZoom(zoom, 1);
    EXPECT_LT(zoom, kMaxZoom) << "step " << step;
  }
  zoom = NextZoom(zoom, 1);
  EXPECT_EQ(zoom, kMaxZoom);
  EXPECT_EQ(NextZoom(zoom, 1), zoom);  // the 23rd step changes nothing
  EXPECT_EQ(NextZoom(1.0f, 100), kMaxZoom);
}

TEST(NextZoom, TwentyFiveStepsOutReachTheLowerLimit) {
  float zoom = 1.0f;
  for (int32_t step = 1; step <= 24; ++step) {
    zoom = NextZoom(zoom, -1);
    EXPECT_GT(zoom, kMinZoom) << "step " << step;
  }
  zoom = NextZoom(zoom, -1);
  EXPECT_EQ(zoom, kMinZoom);
  EXPECT_EQ(NextZoom(zoom, -1), zoom);
  EXPECT_EQ(NextZoom(kMaxZoom, -100), kMinZoom);
}

TEST(CentringOffset, HalfTheSpareRoomOrNothing) {
  const struct {
    int32_t client, raster, offset;
  } cases[] = {{400, 200, 100}, {400, 201, 99}, {400, 400, 0}, {400, 900, 0}, {0, 10, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(CentringOffset(c.client, c.raster), c.offset) << c.client << " " << c.raster;
  }
}

TEST(AnchoredZoomScroll, PointUnderThePointerStaysThere) {
  const struct {
    int32_t client, rasterBefore, rasterAfter, scroll, anchor;
    int32_t scrollAfter;
  } cases[] = {
      {400, 1000, 1100, 100, 150, 125},  // raster pixel 250 -> 275, both under x = 150
      {400, 1000, 1100, 0, 0, 0},
      {400, 1000, 909, 300, 200, 254},   // zoom out: 500/1000 of 909 is 454.5 -> 454
      {400, 1000, 1100, 600, 399, 699},  // 999 of 1000 -> 1098.9 -> 1098
      {400, 380, 418, 0, 395, 18},       // past the right edge: 23 clamps to 18
      {400, 1000, 909, 0, 200, 0},       // past the left edge: -19 clamps to 0
      {400, 200, 440, 0, 200, 20},       // centred (offset 100): pixel 100 of 200 -> 220 of 440
      {400, 200, 600, 0, 230, 160},      // 130 of 200 -> 390 of 600, minus 230
      {400, 200, 1000, 0, 390, 600},     // right of a centred raster: its right edge
      {400, 200, 1000, 0, 10, 0},        // left of it: its left edge
      {400, 440, 200, 20, 200, 0},       // zooming out below the client: centred, scroll 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnchoredZoomScroll(c.scroll, c.anchor, c.client, c.rasterBefore, c.rasterAfter),
              c.scrollAfter)
        << c.rasterBefore << " -> " << c.rasterAfter << " scroll " << c.scroll << " anchor "
        << c.anchor;
  }
}

TEST(AnchoredZoomScroll, CentredDrawingStaysCentred) {
  // Steps of 1.1 about the centre of a 400-pixel client from a centred view
  // of a drawing 200 pixels wide at fit, in and out.
  const struct {
    int32_t rasterBefore, scroll, rasterAfter, scrollAfter;
  } cases[] = {
      {200, 0, 220, 0},       {363, 0, 399, 0},   {399, 0, 439, 20},  // 220 of 439 at 200
      {439, 20, 483, 42},     {483, 42, 531, 66}, {1000, 300, 1100, 350},
      {1100, 350, 1000, 300}, {439, 20, 399, 0},  {220, 0, 200, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnchoredZoomScroll(c.scroll, 200, 400, c.rasterBefore, c.rasterAfter),
              c.scrollAfter)
        << c.rasterBefore << " -> " << c.rasterAfter;
  }
}

TEST(ClampScroll, StaysWithinTheRaster) {
  const struct {
    int32_t scroll, raster, client, clamped;
  } cases[] = {
      {-5, 1000, 400, 0},   {0, 1000, 400, 0},     {600, 1000, 400, 600},
      {601, 1000, 400, 600}, {5000, 1000, 400, 600}, {30, 200, 400, 0},
      {-30, 200, 400, 0},   {30, 400, 400, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClampScroll(c.scroll, c.raster, c.client), c.clamped)
        << c.scroll << " in " << c.raster << "/" << c.client;
  }
}

TEST(DragScroll, FollowsTheMouseAndStopsAtTheEdges) {
  const struct {
    int32_t startScroll, startMouse, mouse, raster, client, scroll;
  } cases[] = {
      {100, 200, 150, 1000, 400, 150},  // mouse left: see more of the right
      {100, 200, 250, 1000, 400, 50},   // mouse right: drawing moves right
      {100, 200, 900, 1000, 400, 0},    // past the left edge
      {500, 200, 0, 1000, 400, 600},    // past the right edge
      {0, 200, 100, 300, 400, 0},       // raster smaller than client: never moves
      {0, 200, 300, 300, 400, 0},
      {600, 10, 10, 1000, 400, 600},    // no movement, no change
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DragScroll(c.startScroll, c.startMouse, c.mouse, c.raster, c.client), c.scroll)
        << c.startScroll << " " << c.mouse;
  }
}

TEST(SplitWheel, WholeNotchesAndRemainder) {
  int32_t pending = 0;
  const struct {
    int32_t delta, steps, remainder;
  } sequence[] = {
      {40, 0, 40}, {40, 0, 80}, {40, 1, 0},         // one step on the third message
      {-250, -2, -10},                             // -2 steps, -10 pending
      {-110, -1, 0}, {119, 0, 119}, {361, 4, 0},   // 480 is four notches
      {-100, 0, -100}, {100, 0, 0},
  };
  for (const auto& s : sequence) {
    const WheelSplit split = SplitWheel(pending + s.delta);
    EXPECT_EQ(split.steps, s.steps) << pending << " + " << s.delta;
    EXPECT_EQ(split.remainder, s.remainder) << pending << " + " << s.delta;
    pending = split.remainder;
  }
}

TEST(VisiblePart, SmallerRasterIsCentredLargerIsScrolled) {
  const struct {
    int32_t rasterWidth, rasterHeight, scrollX, scrollY, clientWidth, clientHeight;
    VisibleRegion region;
  } cases[] = {
      {200, 100, 0, 0, 400, 300, {100, 100, 200, 100, 0, 0}},
      {201, 101, 0, 0, 400, 300, {99, 99, 201, 101, 0, 0}},
      {1000, 800, 120, 40, 400, 300, {0, 0, 400, 300, 120, 40}},
      {1000, 100, 50, 0, 400, 300, {0, 100, 400, 100, 50, 0}},  // wide: scrolled in x only
      {400, 300, 0, 0, 400, 300, {0, 0, 400, 300, 0, 0}},
  };
  for (const auto& c : cases) {
    const VisibleRegion got = VisiblePart(c.rasterWidth, c.rasterHeight, c.scrollX, c.scrollY,
                                          c.clientWidth, c.clientHeight);
    EXPECT_EQ(got.destinationX, c.region.destinationX) << c.rasterWidth << "x" << c.rasterHeight;
    EXPECT_EQ(got.destinationY, c.region.destinationY) << c.rasterWidth << "x" << c.rasterHeight;
    EXPECT_EQ(got.width, c.region.width) << c.rasterWidth << "x" << c.rasterHeight;
    EXPECT_EQ(got.height, c.region.height) << c.rasterWidth << "x" << c.rasterHeight;
    EXPECT_EQ(got.sourceX, c.region.sourceX) << c.rasterWidth << "x" << c.rasterHeight;
    EXPECT_EQ(got.sourceY, c.region.sourceY) << c.rasterWidth << "x" << c.rasterHeight;
  }
}

// Page keys keep one step of the previous view; a window lower than two
// steps still moves by one step.
TEST(PageStep, WindowLessOneStepOfOverlap) {
  const struct {
    int32_t client, step, page;
  } cases[] = {{300, 20, 280}, {600, 40, 560}, {30, 20, 20}, {20, 20, 20}, {0, 20, 20}};
  for (const auto& c : cases) {
    EXPECT_EQ(PageStep(c.client, c.step), c.page) << c.client << " " << c.step;
  }
}

// Three steps per notch, signed, in proportion for finer wheels, toward zero.
TEST(WheelPan, ThreeStepsPerNotch) {
  const struct {
    int32_t delta, step, pan;
  } cases[] = {{120, 20, 60}, {-120, 20, -60}, {240, 20, 120}, {40, 20, 20},
               {30, 20, 15},  {-1, 20, 0},     {7, 20, 3},     {120, 40, 120}};
  for (const auto& c : cases) {
    EXPECT_EQ(WheelPan(c.delta, c.step), c.pan) << c.delta << " " << c.step;
  }
}

}  // namespace
