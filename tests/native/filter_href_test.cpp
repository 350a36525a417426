// A <filter> that names another by href, through the library on whole
// drawings: the region's attributes it leaves out, and its primitives when
// it has none, come from the filter it names.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <cstdint>
#include <string>

namespace {

// The pixel at (x, y) of the drawing at 100 x 100 on white, as 0xRRGGBB.
uint32_t PixelAt(const std::string& body, int x, int y) {
  auto document = lunasvg::Document::loadFromData(
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
      " viewBox='0 0 100 100'>" + body + "</svg>");
  lunasvg::Bitmap bitmap = document->renderToBitmap(100, 100, 0xffffffff);
  const uint8_t* p = bitmap.data() + y * bitmap.stride() + x * 4;  // BGRA
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

TEST(FilterHref, TakesWhatTheFilterLeavesOutFromTheOneItNames) {
  // The base floods green over the left half of the box (0, 0, 100, 100);
  // the filter naming it has neither region nor primitives of its own.
  const std::string base =
      "<filter id='base' filterUnits='userSpaceOnUse' x='0' y='0' width='50' height='100'>"
      "<feFlood flood-color='#008000'/></filter>";
  EXPECT_EQ(PixelAt(base + "<filter id='f' xlink:href='#base'/>"
                           "<rect width='100' height='100' fill='red' filter='url(#f)'/>",
                    25, 50),
            0x008000u);
  EXPECT_EQ(PixelAt(base + "<filter id='f' xlink:href='#base'/>"
                           "<rect width='100' height='100' fill='red' filter='url(#f)'/>",
                    75, 50),
            0xffffffu);  // outside the named filter's region
  // Its own width wins over the named filter's; the primitives still come
  // from the named one.
  EXPECT_EQ(PixelAt(base + "<filter id='f' href='#base' width='100'/>"
                           "<rect width='100' height='100' fill='red' filter='url(#f)'/>",
                    75, 50),
            0x008000u);
  // Its own primitives win over the named filter's.
  EXPECT_EQ(PixelAt(base + "<filter id='f' xlink:href='#base'><feFlood flood-color='#0000ff'/>"
                           "</filter><rect width='100' height='100' fill='red' filter='url(#f)'/>",
                    25, 50),
            0x0000ffu);
  // Filters that name each other end.
  EXPECT_EQ(PixelAt("<filter id='a' xlink:href='#b'/><filter id='b' xlink:href='#a'/>"
                    "<rect width='100' height='100' fill='red' filter='url(#a)'/>",
                    50, 50),
            0xffffffu);  // a filter without primitives draws nothing
}

}  // namespace
