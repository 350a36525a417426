// Toolbar rectangles and hit test at 96 DPI and scaled, without a window.
#include "viewer/toolbar_layout.h"

#include <gtest/gtest.h>

namespace {

// EXPECT rather than ASSERT, so one failure still reports the other edges. Failures point into
// this helper, which is why the DPI loop adds a trace.
void ExpectRect(const ButtonRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.right, right);
  EXPECT_EQ(rect.bottom, bottom);
}

TEST(ToolbarLayout, ThreeSquaresInTheTopRightCorner) {
  // Laid out from the right: 400 less the margin of 8 puts Fit at 364 to 392, a gap of 4 ends
  // ZoomOut at 360, and another ends ZoomIn at 328.
  const ToolbarRects layout = ToolbarLayout(400, 96);
  ExpectRect(layout.button[int(ToolbarButton::ZoomIn)], 300, 8, 328, 36);
  ExpectRect(layout.button[int(ToolbarButton::ZoomOut)], 332, 8, 360, 36);
  ExpectRect(layout.button[int(ToolbarButton::Fit)], 364, 8, 392, 36);
}

TEST(ToolbarLayout, NarrowClientPutsButtonsPastTheLeftEdge) {
  // The same steps from 60 with no clamping: ZoomIn lies wholly at negative x and ZoomOut
  // straddles the edge.
  const ToolbarRects layout = ToolbarLayout(60, 96);
  ExpectRect(layout.button[int(ToolbarButton::ZoomIn)], -40, 8, -12, 36);
  ExpectRect(layout.button[int(ToolbarButton::ZoomOut)], -8, 8, 20, 36);
  ExpectRect(layout.button[int(ToolbarButton::Fit)], 24, 8, 52, 36);
}

// Sides, gaps and margins scale with the DPI, truncated: 28/4/8 pixels at
// 96 DPI, 29/4/8 at 100, 35/5/10 at 120, 42/6/12 at 144, 56/8/16 at 192.
TEST(ToolbarLayout, ScalesWithTheDpi) {
  // At 100 DPI a side is 28 * 100 / 96 = 29.17, cut to 29. Fit then runs from 763 to 792, ZoomOut
  // from 730 to 759 and ZoomIn from 697 to 726.
  const struct {
    int32_t dpi;
    ButtonRect zoomIn, zoomOut, fit;
  } cases[] = {
      {96, {700, 8, 728, 36}, {732, 8, 760, 36}, {764, 8, 792, 36}},
      {100, {697, 8, 726, 37}, {730, 8, 759, 37}, {763, 8, 792, 37}},
      {120, {675, 10, 710, 45}, {715, 10, 750, 45}, {755, 10, 790, 45}},
      {144, {650, 12, 692, 54}, {698, 12, 740, 54}, {746, 12, 788, 54}},
      {192, {600, 16, 656, 72}, {664, 16, 720, 72}, {728, 16, 784, 72}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    const ToolbarRects layout = ToolbarLayout(800, c.dpi);
    const ButtonRect& in = c.zoomIn;
    const ButtonRect& fit = c.fit;
    ExpectRect(layout.button[int(ToolbarButton::ZoomIn)], in.left, in.top, in.right, in.bottom);
    ExpectRect(layout.button[int(ToolbarButton::ZoomOut)], c.zoomOut.left, c.zoomOut.top,
               c.zoomOut.right, c.zoomOut.bottom);
    ExpectRect(layout.button[int(ToolbarButton::Fit)], fit.left, fit.top, fit.right, fit.bottom);
    // The hit areas are the same rectangles.
    EXPECT_EQ(ToolbarButtonAt(layout, in.left, in.bottom - 1), ToolbarButton::ZoomIn);
    // The right edge already belongs to the gap, so neither neighbour is hit.
    EXPECT_EQ(ToolbarButtonAt(layout, in.right, in.top), std::nullopt);
    EXPECT_EQ(ToolbarButtonAt(layout, fit.right - 1, fit.top), ToolbarButton::Fit);
    EXPECT_EQ(ToolbarButtonAt(layout, fit.right, fit.top), std::nullopt);
  }
}

TEST(ToolbarButtonAt, EdgesAreInclusiveLeftTopExclusiveRightBottom) {
  // An empty optional, the expected answer for a point on no button.
  const std::optional<ToolbarButton> none;
  // For client 400, ZoomIn covers x 300 to 327 and y 8 to 35, and x 328 to 331 is the gap before
  // ZoomOut. For client 60 the hit test must also work at negative x: -40 and -13 are the first
  // and last columns of ZoomIn.
  const struct {
    int32_t clientRight, x, y;
    std::optional<ToolbarButton> hit;
  } cases[] = {
      {400, 327, 20, ToolbarButton::ZoomIn}, {400, 328, 20, none},
      {400, 300, 8, ToolbarButton::ZoomIn},  {400, 299, 20, none},
      {400, 300, 7, none},                   {400, 300, 35, ToolbarButton::ZoomIn},
      {400, 300, 36, none},                  {400, 331, 20, none},
      {400, 332, 20, ToolbarButton::ZoomOut}, {400, 359, 35, ToolbarButton::ZoomOut},
      {400, 364, 8, ToolbarButton::Fit},     {400, 391, 35, ToolbarButton::Fit},
      {400, 392, 20, none},                  {400, 200, 200, none},
      {60, -40, 20, ToolbarButton::ZoomIn},  {60, -13, 20, ToolbarButton::ZoomIn},
      {60, -12, 20, none},                   {60, 0, 20, ToolbarButton::ZoomOut},
      {60, 10, 20, ToolbarButton::ZoomOut},  {60, 30, 20, ToolbarButton::Fit},
      {60, 55, 20, none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToolbarButtonAt(ToolbarLayout(c.clientRight, 96), c.x, c.y), c.hit)
        << "client " << c.clientRight << " at " << c.x << "," << c.y;
  }
}

}  // namespace
