// Thumbnails read back as pictures: a drawing written to the test folder,
// asked of the plug-in at its own size (ListGetPreviewBitmapW) and kept as
// 0xRRGGBB pixels, so cases can look at what the user would see.
#pragma once

#include <string>
#include <vector>

#include "fixtures.h"

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, rows from the top
  uint32_t At(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

// An SVG document of that size around `body`.
std::string Svg(int width, int height, const std::string& body);

inline int Red(uint32_t rgb) { return int(rgb >> 16); }
inline int Green(uint32_t rgb) { return int((rgb >> 8) & 0xFF); }
inline int Blue(uint32_t rgb) { return int(rgb & 0xFF); }

// The darkest of the three channels is what text and shapes on white leave.
bool Inked(uint32_t rgb);

class Drawing : public ListerTest {
 protected:
  // The thumbnail of `svg` in a box of that size (empty when there is none).
  Picture Thumbnail(const std::string& svg, int width, int height);

  // Columns from the first to the last inked one in rows [top, bottom).
  static int InkWidth(const Picture& picture, int top, int bottom);

  // The ink widths of eight i's above eight M's, at 30 pixels in a 300 x 100
  // picture, set with `font` (attributes of the <text> elements) inside
  // `group` (an opening <g> tag, or nothing). Zero when there is no picture.
  struct TextWidths { int narrow = 0; int wide = 0; };
  TextWidths IsAboveMs(const std::string& font, const std::string& group = "");
  // The i's about as wide as the M's: a monospaced face.
  static bool Monospaced(const TextWidths& text) { return text.narrow * 10 > text.wide * 8; }
  // The i's less than half as wide: a proportional face.
  static bool Proportional(const TextWidths& text) { return text.narrow * 2 < text.wide; }
};
