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
};
