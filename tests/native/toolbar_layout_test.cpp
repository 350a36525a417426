// Toolbar rectangles and hit test at 96 DPI and scaled, without a window.
#include "viewer/toolbar_layout.h"

#include <gtest/gtest.h>

namespace {

// Right and bottom are one past the last pixel, so a 28-pixel button at left 300 has right 328.
// The EXPECT checks don't stop at the first mismatch, so one run reports every edge that is off.
void ExpectRect(const ButtonRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.right, right);
  EXPECT_EQ(rect.bottom, bottom);
}

TEST(ToolbarLayout, ThreeSquaresInTheTopRightCorner) {
  // The row is built from the right: Fit ends at 400 - 8 = 392 and starts at 364, ZoomOut starts
  // at 364 - 4 - 28 = 332, ZoomIn at 332 - 32 = 300.
  const ToolbarRects layout = ToolbarLayout(400, 96);
  ExpectRect(layout.button[int(ToolbarButton::ZoomIn)], 300, 8, 328, 36);
  ExpectRect(layout.button[int(ToolbarButton::ZoomOut)], 332, 8, 360, 36);
  ExpectRect(layout.button[int(ToolbarButton::Fit)], 364, 8, 392, 36);
}

TEST(ToolbarLayout, NarrowClientPutsButtonsPastTheLeftEdge) {
  // Three sides, two gaps and the right margin take 84 + 8 + 8 = 100 pixels, so ZoomIn starts at
  // 60 - 100 = -40. Buttons are neither shrunk nor held at 0.
  const ToolbarRects layout = ToolbarLayout(60, 96);
  ExpectRect(layout.button[int(ToolbarButton::ZoomIn)], -40, 8, -12, 36);
  ExpectRect(layout.button[int(ToolbarButton::ZoomOut)], -8, 8, 20, 36);
  ExpectRect(layout.button[int(ToolbarButton::Fit)], 24, 8, 52, 36);
}

// Sides, gaps and margins scale with the DPI, truncated: 28/4/8 pixels
// become 42/6/12 at 144 DPI, 56/8/16 at 192, 35/5/10 at 120.
TEST(ToolbarLayout, ScalesWithTheDpi) {
  const struct {
    int32_t dpi, side, gap, margin;
  } cases[] = {{96, 28, 4, 8}, {120, 35, 5, 10}, {144, 42, 6, 12}, {192, 56, 8, 16}};
  for (const auto& c : cases) {
    // Failures inside ExpectRect carry the helper's own line, so the trace tells which DPI they
    // belong to.
    SCOPED_TRACE(c.dpi);
    const ToolbarRects layout = ToolbarLayout(800, c.dpi);
    const int32_t fitLeft = 800 - c.margin - c.side;
    const int32_t outLeft = fitLeft - c.gap - c.side;
    const int32_t inLeft = outLeft - c.gap - c.side;
    const int32_t bottom = c.margin + c.side;
    ExpectRect(layout.button[int(ToolbarButton::Fit)], fitLeft, c.margin, 800 - c.margin, bottom);
    ExpectRect(layout.button[int(ToolbarButton::ZoomOut)], outLeft, c.margin, outLeft + c.side,
               bottom);
    ExpectRect(layout.button[int(ToolbarButton::ZoomIn)], inLeft, c.margin, inLeft + c.side,
               bottom);
    // The hit areas are the same rectangles.
    EXPECT_EQ(ToolbarButtonAt(layout, inLeft, bottom - 1), ToolbarButton::ZoomIn);
    // The right edge already belongs to the gap: at 96 DPI ZoomIn spans 700 to 727, and x = 728
    // hits nothing.
    EXPECT_EQ(ToolbarButtonAt(layout, inLeft + c.side, c.margin), std::nullopt);
    EXPECT_EQ(ToolbarButtonAt(layout, 800 - c.margin - 1, c.margin), ToolbarButton::Fit);
    EXPECT_EQ(ToolbarButtonAt(layout, 800 - c.margin, c.margin), std::nullopt);
  }
}

TEST(ToolbarButtonAt, EdgesAreInclusiveLeftTopExclusiveRightBottom) {
  // An empty optional, the expected result for points in a gap, in the margin or off the row.
  const std::optional<ToolbarButton> none;
  const struct {
    // A clientRight of 60 gives the layout with negative coordinates, where ZoomIn covers x from
    // -40 to -13 and must still be hit there.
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
