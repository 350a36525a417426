// Pictures in <image> through the library. Raster pictures drawn at another
// size than their own: shrunk, each device pixel is the mean of the
// picture's pixels it covers (sampled at points, a fine pattern came out
// speckled); enlarged, neighbouring pixels blend (sampled at points, each
// became a block), unless image-rendering asks for blocks. SVG pictures are
// drawn as vectors, placed and clipped to the image's box.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../common/png_picture.h"

namespace {

// An 8-bit grey PNG whose pixel (x, y) is grey(x, y), as a data: URL.
template <typename Grey>
std::string GreyPicture(uint32_t width, uint32_t height, Grey grey) {
  return PngDataUrl(GreyPng(width, height, grey));
}

// The red channel of every pixel of the picture drawn into size x size;
// `rendering` is the image-rendering of the drawing's root.
std::vector<int> Drawn(const std::string& url, int size, const std::string& rendering = "auto") {
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'"
                          " image-rendering='" + rendering + "'>"
                          "<image width='100' height='100' preserveAspectRatio='none' href='" +
                          url + "'/></svg>";
  auto document = lunasvg::Document::loadFromData(svg);
  lunasvg::Bitmap bitmap = document->renderToBitmap(size, size, 0xffffffff);
  std::vector<int> red;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) red.push_back(bitmap.data()[y * bitmap.stride() + x * 4 + 2]);
  }
  return red;
}

TEST(ImageSampling, AShrunkPictureIsTheMeanOfWhatEachPixelCovers) {
  // A checkerboard of single black and white pixels, 64 x 64, into 8 x 8
  // and into 10 x 10 (a pixel then covers 6.4 x 6.4 of them): mid grey.
  const std::string checkers =
      GreyPicture(64, 64, [](uint32_t x, uint32_t y) { return (x + y) % 2 ? 255 : 0; });
  for (const int size : {8, 10}) {
    for (const int red : Drawn(checkers, size)) EXPECT_NEAR(red, 128, 12) << size;
  }
}

TEST(ImageSampling, AnEnlargedPictureBlendsNeighbouringPixels) {
  // Black beside white, 2 x 1, drawn 40 pixels wide: black at the left
  // edge, white at the right, and greys between rather than one step.
  const std::vector<int> red =
      Drawn(GreyPicture(2, 1, [](uint32_t x, uint32_t) { return x ? 255 : 0; }), 40);
  EXPECT_LT(red[20 * 40 + 2], 10);
  EXPECT_GT(red[20 * 40 + 37], 245);
  int greys = 0;
  for (int x = 0; x < 40; ++x) greys += red[20 * 40 + x] > 30 && red[20 * 40 + x] < 225;
  EXPECT_GE(greys, 6);
}

TEST(ImageSampling, PixelatedRenderingEnlargesAsBlocks) {
  // image-rendering is inherited: set on the root, the picture's two pixels
  // become two blocks, black then white, with no grey between.
  const std::string url = GreyPicture(2, 1, [](uint32_t x, uint32_t) { return x ? 255 : 0; });
  for (const char* rendering : {"optimizeSpeed", "pixelated", "crisp-edges"}) {
    const std::vector<int> red = Drawn(url, 40, rendering);
    for (int x = 0; x < 40; ++x) {
      EXPECT_EQ(red[20 * 40 + x], x < 20 ? 0 : 255) << rendering << " at " << x;
    }
  }
}

// The pixel at (x, y) of a 100 x 100 drawing on white, as 0xRRGGBB.
uint32_t PixelAt(const std::string& svg, int x, int y) {
  auto document = lunasvg::Document::loadFromData(svg);
  lunasvg::Bitmap bitmap = document->renderToBitmap(100, 100, 0xffffffff);
  const uint8_t* p = bitmap.data() + y * bitmap.stride() + x * 4;  // BGRA
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

TEST(ImageSampling, AnEmbeddedSvgPictureIsDrawnInTheImagesBox) {
  // A picture 20 x 10 units: green on its left half, blue on its right.
  const std::string picture =
      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
      "<rect width='10' height='10' fill='#008000'/><rect x='10' width='10' height='10'"
      " fill='#0000ff'/></svg>";
  std::string percent;
  for (const char c : picture) percent += c == '#' ? std::string("%23") : std::string(1, c);
  const auto drawing = [](const std::string& url, const char* placement) {
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
           "<image x='0' y='0' width='100' height='100' preserveAspectRatio='" +
           std::string(placement) + "' href=\"" + url + "\"/></svg>";
  };
  const struct {
    const char* name;
    std::string url;
    const char* placement;
    int x, y;
    uint32_t pixel;
  } cases[] = {
      {"base64, meet: the left half", "data:image/svg+xml;base64," + Base64(picture),
       "xMidYMid meet", 25, 50, 0x008000},
      {"base64, meet: the right half", "data:image/svg+xml;base64," + Base64(picture),
       "xMidYMid meet", 75, 50, 0x0000ff},
      {"meet leaves the box's top empty", "data:image/svg+xml;base64," + Base64(picture),
       "xMidYMid meet", 50, 10, 0xffffff},
      {"percent-encoded", "data:image/svg+xml," + percent, "none", 25, 10, 0x008000},
      {"no type, read as SVG", "data:;base64," + Base64(picture), "none", 75, 90, 0x0000ff},
      {"slice fills the box with the picture's left half",
       "data:image/svg+xml;base64," + Base64(picture), "xMinYMid slice", 99, 50, 0x008000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PixelAt(drawing(c.url, c.placement), c.x, c.y), c.pixel) << c.name;
  }
  // Sliced into a 50 x 50 box, the blue half would reach x = 100: the box
  // clips it.
  const std::string sliced =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
      "<image width='50' height='50' preserveAspectRatio='xMinYMin slice'"
      " href='data:image/svg+xml;base64," + Base64(picture) + "'/></svg>";
  EXPECT_EQ(PixelAt(sliced, 25, 25), 0x008000u);
  EXPECT_EQ(PixelAt(sliced, 75, 25), 0xffffffu);
}

}  // namespace
