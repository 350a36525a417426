// Toolbar rectangles and hit test, without a window.
#include "viewer/toolbar_layout.h"

#include <gtest/gtest.h>

namespace {

void ExpectRect(const ButtonRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.right, right);
  EXPECT_EQ(rect.bottom, bottom);
}

TEST(ToolbarLayout, ThreeSquaresInTheTopRightCorner) {
  const ToolbarRects layout = ToolbarLayout(400);
  ExpectRect(layout.button[int(ToolbarButton::ZoomIn)], 300, 8, 328, 36);
  ExpectRect(layout.button[int(ToolbarButton::ZoomOut)], 332, 8, 360, 36);
  ExpectRect(layout.button[int(ToolbarButton::Fit)], 364, 8, 392, 36);
}

TEST(ToolbarLayout, NarrowClientPutsButtonsPastTheLeftEdge) {
  const ToolbarRects layout = ToolbarLayout(60);
  ExpectRect(layout.button[int(ToolbarButton::ZoomIn)], -40, 8, -12, 36);
  ExpectRect(layout.button[int(ToolbarButton::ZoomOut)], -8, 8, 20, 36);
  ExpectRect(layout.button[int(ToolbarButton::Fit)], 24, 8, 52, 36);
}

TEST(ToolbarButtonAt, EdgesAreInclusiveLeftTopExclusiveRightBottom) {
  const std::optional<ToolbarButton> none;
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
    EXPECT_EQ(ToolbarButtonAt(ToolbarLayout(c.clientRight), c.x, c.y), c.hit)
        << "client " << c.clientRight << " at " << c.x << "," << c.y;
  }
}

}  // namespace
