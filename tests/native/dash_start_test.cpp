// Dashes on basic shapes begin where SVG defines each shape's outline to
// begin, as browsers draw them: a rect at (x, y), a rect with rounded
// corners at (x + rx, y) running along the top edge, a circle at
// (cx + r, cy) running towards (cx, cy + r). One dash of 30 shows where.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <cstdint>
#include <string>

namespace {

// Whether the pixel (x, y) of a 100 x 100 drawing of `shape` on white,
// stroked black with a single dash, is dark.
bool DarkAt(const std::string& shape, int x, int y) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>" + shape +
      " fill='none' stroke='black' stroke-width='4' stroke-dasharray='30 1000'/></svg>";
  auto document = lunasvg::Document::loadFromData(svg);
  if (!document) return false;
  lunasvg::Bitmap bitmap = document->renderToBitmap(100, 100, 0xffffffff);
  const uint8_t* p = bitmap.data() + y * bitmap.stride() + x * 4;  // BGRA
  return p[0] < 0x40 && p[1] < 0x40 && p[2] < 0x40;
}

TEST(DashStart, TheFirstDashLiesWhereTheShapesOutlineBegins) {
  const struct {
    const char* shape;
    int x, y;
    bool dark;
  } cases[] = {
      {"<rect x='10' y='10' width='80' height='80'", 35, 10, true},
      {"<rect x='10' y='10' width='80' height='80'", 45, 10, false},
      {"<rect x='10' y='10' width='80' height='80'", 10, 25, false},
      // Begun at the top-left corner's far end, the dash would cover the
      // corner and stop at x = 34.
      {"<rect x='10' y='10' width='80' height='80' rx='10'", 45, 10, true},
      {"<rect x='10' y='10' width='80' height='80' rx='10'", 12, 14, false},
      {"<rect x='10' y='10' width='80' height='80' rx='10'", 55, 10, false},
      {"<circle cx='50' cy='50' r='40'", 86, 65, true},
      {"<circle cx='50' cy='50' r='40'", 86, 34, false},
      {"<circle cx='50' cy='50' r='40'", 50, 10, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DarkAt(c.shape, c.x, c.y), c.dark) << c.shape << " at " << c.x << "," << c.y;
  }
}

}  // namespace
