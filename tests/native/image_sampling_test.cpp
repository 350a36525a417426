// Pictures in <image> drawn at another size than their own, through the
// library: shrunk, each device pixel is the mean of the picture's pixels it
// covers (sampled at points, a fine pattern came out speckled); enlarged,
// neighbouring pixels blend (sampled at points, each became a block).
#include <gtest/gtest.h>
#include <lunasvg.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace {

void AppendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendChunk(std::string& png, const char* type, const std::string& data) {
  AppendBigEndian(png, static_cast<uint32_t>(data.size()));
  const std::string typed = type + data;
  png += typed;
  AppendBigEndian(png, static_cast<uint32_t>(crc32(
                           0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    const size_t left = bytes.size() - i;
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

// An 8-bit grey PNG whose pixel (x, y) is grey(x, y), as a data: URL.
template <typename Grey>
std::string GreyPicture(uint32_t width, uint32_t height, Grey grey) {
  std::string header;
  AppendBigEndian(header, width);
  AppendBigEndian(header, height);
  header += std::string("\x08\x00\x00\x00\x00", 5);
  std::string rows;
  for (uint32_t y = 0; y < height; ++y) {
    rows += '\0';
    for (uint32_t x = 0; x < width; ++x) rows += static_cast<char>(grey(x, y));
  }
  uLongf packedSize = compressBound(uLong(rows.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
           reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
  packed.resize(packedSize);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", "");
  return "data:image/png;base64," + Base64(png);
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

}  // namespace
