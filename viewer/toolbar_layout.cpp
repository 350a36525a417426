// Toolbar layout and hit test: three 28-pixel squares, 4 apart, 8 from the
// top and right edges. See toolbar_layout.h for the picture.
#include "viewer/toolbar_layout.h"

namespace {

constexpr int32_t kButtonSide = 28;
constexpr int32_t kButtonGap = 4;
constexpr int32_t kMargin = 8;

}  // namespace

ToolbarRects ToolbarLayout(int32_t clientRight) {
  ToolbarRects layout{};
  int32_t right = clientRight - kMargin;
  for (int32_t index = kToolbarButtonCount - 1; index >= 0; --index) {
    layout.button[index] = {right - kButtonSide, kMargin, right, kMargin + kButtonSide};
    right -= kButtonSide + kButtonGap;
  }
  return layout;
}

std::optional<ToolbarButton> ToolbarButtonAt(const ToolbarRects& layout, int32_t x, int32_t y) {
  for (int32_t index = 0; index < kToolbarButtonCount; ++index) {
    const ButtonRect& rect = layout.button[index];
    if (rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom) {
      return static_cast<ToolbarButton>(index);
    }
  }
  return std::nullopt;
}
