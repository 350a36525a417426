// Zoom steps, anchoring, clamps, wheel and the visible part, without a window.
#include "viewer/view_geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

// One axis of a zoom step: the fraction under the anchor before, the scroll
// after re-rendering at the new size, then the clamp.
int32_t ZoomedScroll(int32_t client, int32_t rasterBefore, int32_t rasterAfter, int32_t scroll,
                     int32_t anchor) {
  const float fraction =
      AnchorFraction(scroll, anchor, CentringOffset(client, rasterBefore), rasterBefore);
  const int32_t unclamped =
      ScrollForFraction(fraction, rasterAfter, anchor, CentringOffset(client, rasterAfter));
  return ClampScroll(unclamped, rasterAfter, client);
}

TEST(ZoomAnchoring, PointUnderThePointerStaysThere) {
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
  };
  for (const auto& c : cases) {
    const int32_t after = ZoomedScroll(c.client, c.rasterBefore, c.rasterAfter, c.scroll, c.anchor);
    EXPECT_EQ(after, c.scrollAfter) << c.rasterBefore << " scroll " << c.scroll;
    // Whatever the numbers, the pixel under the anchor is the same fraction
    // of the drawing before and after, to within one new pixel.
    if (after > 0 && after < c.rasterAfter - c.client) {
      const float before = float(c.scroll + c.anchor) / float(c.rasterBefore);
      const float now = float(after + c.anchor) / float(c.rasterAfter);
      EXPECT_NEAR(now, before, 1.0f / float(c.rasterAfter));
    }
  }
}

TEST(ZoomAnchoring, CentredDrawingStaysCentred) {
  // Zoom about the client centre, one step from a centred view (centred
  // raster, or a larger one scrolled to its middle): still centred after,
  // to within the one pixel that truncation may take.
  const int32_t client = 400, centre = 200;
  for (const int32_t direction : {+1, -1}) {
    float zoom = 1.0f;
    for (int32_t step = 0; step < 15; ++step) {
      const int32_t raster = int32_t(200.0f * zoom);
      zoom = NextZoom(zoom, direction);
      const int32_t next = int32_t(200.0f * zoom);
      const int32_t centredScroll = raster > client ? (raster - client) / 2 : 0;
      const int32_t scroll = ZoomedScroll(client, raster, next, centredScroll, centre);
      if (next <= client) {
        EXPECT_EQ(scroll, 0) << raster << " -> " << next;
      } else {
        EXPECT_LE(std::abs(scroll + centre - next / 2), 1) << raster << " -> " << next;
      }
    }
  }
}

TEST(ZoomAnchoring, AnchorOutsideTheRasterIsHeldAtItsEdges) {
  // Left of a centred raster counts as its left edge, right of it as its right.
  EXPECT_EQ(AnchorFraction(0, 10, 100, 200), 0.0f);
  EXPECT_EQ(AnchorFraction(0, 390, 100, 200), 1.0f);
  EXPECT_EQ(AnchorFraction(50, 100, 0, 1000), 0.15f);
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

TEST(ClampScroll, DragBeyondTheEdgesStopsThere) {
  // scroll = start scroll + start mouse - mouse, then clamped.
  const struct {
    int32_t startScroll, startMouse, mouse, raster, client, scroll;
  } cases[] = {
      {100, 200, 150, 1000, 400, 150},  // mouse left: see more of the right
      {100, 200, 250, 1000, 400, 50},   // mouse right: drawing moves right
      {100, 200, 900, 1000, 400, 0},    // past the left edge
      {500, 200, 0, 1000, 400, 600},    // past the right edge
      {0, 200, 100, 300, 400, 0},       // raster smaller than client: never moves
      {0, 200, 300, 300, 400, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClampScroll(c.startScroll + c.startMouse - c.mouse, c.raster, c.client), c.scroll)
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
