// Where the three toolbar buttons sit, free of any window.
//
// The buttons are painted over the top-right corner of the client area and
// are not windows; the layout is recomputed from the client's right edge r
// and the window's DPI at every paint and click, nothing is stored. At 96
// DPI (every size scales with the DPI, truncated):
//
//        r-100  r-72 r-68  r-40 r-36   r-8  r
//   y=8    +-----+    +-----+    +-----+    |
//          | in  | 4  | out | 4  | fit | 8  |
//   y=36   +-----+    +-----+    +-----+    |
//
// Rectangles include left and top and exclude right and bottom. In a client
// narrower than 100 pixels they reach past the left edge, unchanged.
#pragma once

#include <cstdint>
#include <optional>

// The numbers are the drawing kinds.
enum class ToolbarButton : int32_t { ZoomIn = 0, ZoomOut = 1, Fit = 2 };

constexpr int32_t kToolbarButtonCount = 3;

struct ButtonRect {
  int32_t left, top, right, bottom;
};

// Indexed by ToolbarButton.
struct ToolbarRects {
  ButtonRect button[kToolbarButtonCount];
};

ToolbarRects ToolbarLayout(int32_t clientRight, int32_t dpi);

// The first button (ZoomIn, ZoomOut, Fit) containing (x, y), if any.
std::optional<ToolbarButton> ToolbarButtonAt(const ToolbarRects& layout, int32_t x, int32_t y);
