// Toolbar layout and hit test: three 28-pixel squares, 4 apart, 8 from the
// top and right edges at 96 DPI. See toolbar_layout.h for the picture.
#include "viewer/toolbar_layout.h"

#include "viewer/dpi_scale.h"

namespace {

constexpr int32_t kButtonSide = 28;
constexpr int32_t kButtonGap = 4;
constexpr int32_t kMargin = 8;

}  // namespace

ToolbarRects ToolbarLayout(int32_t clientRight, int32_t dpi) {
  const int32_t side = ScaleForDpi(kButtonSide, dpi);
  const int32_t gap = ScaleForDpi(kButtonGap, dpi);
  const int32_t margin = ScaleForDpi(kMargin, dpi);
  ToolbarRects layout{};
  int32_t right = clientRight - margin;
  for (int32_t index = kToolbarButtonCount - 1; index >= 0; --index) {
    layout.button[index] = {right - side, margin, right, margin + side};
    right -= side + gap;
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
