// currentColor in fill and stroke through the library: the keyword is what
// is inherited, so each element paints in its own color, whichever of the
// two attributes comes first; what a <use> draws as context-fill keeps the
// <use>'s colour.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <cstdint>
#include <string>

namespace {

// The pixel at (50, 50) of the drawing at 100 x 100 on white, as 0xRRGGBB.
uint32_t Middle(const std::string& body) {
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>" +
                          body + "</svg>";
  auto document = lunasvg::Document::loadFromData(svg);
  lunasvg::Bitmap bitmap = document->renderToBitmap(100, 100, 0xffffffff);
  const uint8_t* p = bitmap.data() + 50 * bitmap.stride() + 50 * 4;  // BGRA
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

TEST(CurrentColor, IsTheColorOfTheElementItPaints) {
  const struct {
    const char* name;
    const char* body;
    uint32_t middle;
  } cases[] = {
      {"stroke inherited, color set below it",
       "<g stroke='currentColor' stroke-width='10'><g color='#008000'>"
       "<rect x='50' y='0' width='40' height='100' fill='none'/></g></g>",
       0x008000},
      {"fill inherited, color set on the element",
       "<g fill='currentColor'><rect width='100' height='100' color='#0000ff'/></g>", 0x0000ff},
      {"fill before color on one element",
       "<rect width='100' height='100' fill='currentColor' color='#0000ff'/>", 0x0000ff},
      {"color before fill on one element",
       "<rect width='100' height='100' color='#0000ff' fill='currentColor'/>", 0x0000ff},
      {"the fallback of a url() that names nothing",
       "<g fill='url(#none) currentColor'><rect width='100' height='100' color='#008000'/></g>",
       0x008000},
      {"color inherited from above the fill",
       "<g color='#ff0000'><g fill='currentColor'><rect width='100' height='100'/></g></g>",
       0xff0000},
      {"context-fill is the <use>'s colour",
       "<defs><rect id='r' width='100' height='100' fill='context-fill' color='#0000ff'/></defs>"
       "<use href='#r' fill='currentColor' color='#008000'/>",
       0x008000},
  };
  for (const auto& c : cases) EXPECT_EQ(Middle(c.body), c.middle) << c.name;
}

}  // namespace
