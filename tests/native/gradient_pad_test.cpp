// A gradient's pad area through the library: past the last offset it takes
// the last stop's colour, also when two stops share that offset (a hard
// edge at the end, as icon themes draw a rim), and before the first offset
// the first stop's.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <cstdint>
#include <string>

namespace {

// The pixel at (x, 50) of the drawing at 100 x 100 on white, as 0xRRGGBB.
uint32_t PixelAt(const std::string& stops, int x) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
      "<linearGradient id='g' x1='0.25' x2='0.75'>" + stops + "</linearGradient>"
      "<rect width='100' height='100' fill='url(#g)'/></svg>";
  auto document = lunasvg::Document::loadFromData(svg);
  lunasvg::Bitmap bitmap = document->renderToBitmap(100, 100, 0xffffffff);
  const uint8_t* p = bitmap.data() + 50 * bitmap.stride() + x * 4;  // BGRA
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

TEST(GradientPad, TakesTheLastStopPastTheEndAndTheFirstBeforeTheStart) {
  const struct {
    const char* name;
    const char* stops;
    uint32_t before, after;
  } cases[] = {
      {"two stops", "<stop offset='0' stop-color='#ff0000'/><stop offset='1' stop-color='#0000ff'/>",
       0xff0000, 0x0000ff},
      {"a hard edge at the end",
       "<stop offset='0' stop-color='#ffffff'/><stop offset='1' stop-color='#ff0000'/>"
       "<stop offset='1' stop-color='#0000ff'/>",
       0xffffff, 0x0000ff},
      {"a hard edge at the start",
       "<stop offset='0' stop-color='#ff0000'/><stop offset='0' stop-color='#ffffff'/>"
       "<stop offset='1' stop-color='#0000ff'/>",
       0xff0000, 0x0000ff},
  };
  // The table the library looks colours up in ends a 1024th short of the
  // last offset: a level off is its rounding, a hard edge's wrong colour
  // is hundreds.
  const auto near = [](uint32_t got, uint32_t want) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = int((got >> shift) & 0xff), b = int((want >> shift) & 0xff);
      if (a - b > 2 || b - a > 2) return false;
    }
    return true;
  };
  for (const auto& c : cases) {
    EXPECT_PRED2(near, PixelAt(c.stops, 10), c.before) << c.name;
    EXPECT_PRED2(near, PixelAt(c.stops, 90), c.after) << c.name;
  }
}

}  // namespace
