// The raster pipeline on real files, with the DIB section read back through
// GetObject.
#include "raster/render.h"

#include <gtest/gtest.h>

#include <cstring>

#include "temp_folder.h"

namespace {

constexpr int32_t kUntouched = -12345;

// 200 x 100: red left half, the right half transparent.
const char kHalfRed[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
    "<rect width='100' height='100' fill='#ff0000'/></svg>";

struct Rendered {
  FittedRaster raster{nullptr, kUntouched, kUntouched};
  DIBSECTION dib{};
  ~Rendered() {
    if (raster.bitmap) DeleteObject(raster.bitmap);
  }
  // Bytes B, G, R of the pixel at (x, y).
  const uint8_t* Pixel(int32_t x, int32_t y) const {
    return static_cast<const uint8_t*>(dib.dsBm.bmBits) + y * dib.dsBm.bmWidthBytes + x * 3;
  }
};

void Render(const std::wstring& path, int32_t boxWidth, int32_t boxHeight, Rendered& out) {
  RenderFittedBitmap(path.c_str(), boxWidth, boxHeight, out.raster);
  if (out.raster.bitmap) {
    ASSERT_EQ(GetObjectW(out.raster.bitmap, sizeof(out.dib), &out.dib), int(sizeof(out.dib)));
  }
}

class RenderFittedBitmapTest : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(RenderFittedBitmapTest, FailuresBeforeTheSizeIsKnownLeaveItUntouched) {
  const struct {
    const wchar_t* name;
    std::string bytes;
  } cases[] = {
      {L"empty.svg", ""},
      {L"text.svg", "this is not a drawing"},
      {L"compressed.svgz", Gzip(kHalfRed)},
      {L"zero-width.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='0' height='10'/>"},
      {L"negative-height.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='-3'/>"},
  };
  for (const auto& c : cases) {
    Rendered rendered;
    Render(folder.Write(c.name, c.bytes), 100, 100, rendered);
    EXPECT_EQ(rendered.raster.bitmap, nullptr) << c.name;
    EXPECT_EQ(rendered.raster.width, kUntouched) << c.name;
    EXPECT_EQ(rendered.raster.height, kUntouched) << c.name;
  }
  Rendered missing;
  Render(folder.PathOf(L"missing.svg"), 100, 100, missing);
  EXPECT_EQ(missing.raster.bitmap, nullptr);
  EXPECT_EQ(missing.raster.width, kUntouched);
}

TEST_F(RenderFittedBitmapTest, FailuresAfterFittingReportTheSize) {
  const std::wstring thin =
      folder.Write(L"thin.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1'/>");
  const std::wstring drawing = folder.Write(L"half.svg", kHalfRed);
  const struct {
    std::wstring path;
    int32_t boxWidth, boxHeight, width, height;
  } cases[] = {
      {thin, 100, 100, 100, 0},
      {drawing, 0, 100, 0, 0},
      {drawing, 96, -5, -10, -5},
  };
  for (const auto& c : cases) {
    Rendered rendered;
    Render(c.path, c.boxWidth, c.boxHeight, rendered);
    EXPECT_EQ(rendered.raster.bitmap, nullptr);
    EXPECT_EQ(rendered.raster.width, c.width) << c.boxWidth << "x" << c.boxHeight;
    EXPECT_EQ(rendered.raster.height, c.height) << c.boxWidth << "x" << c.boxHeight;
  }
}

TEST_F(RenderFittedBitmapTest, DrawingBecomesTopDown24BitSectionOnWhite) {
  Rendered rendered;
  Render(folder.Write(L"half.svg", kHalfRed), 96, 96, rendered);
  ASSERT_NE(rendered.raster.bitmap, nullptr);
  EXPECT_EQ(rendered.raster.width, 96);
  EXPECT_EQ(rendered.raster.height, 48);

  const DIBSECTION& dib = rendered.dib;
  EXPECT_EQ(dib.dsBm.bmBitsPixel, 24);
  EXPECT_EQ(dib.dsBm.bmWidth, 96);
  EXPECT_EQ(dib.dsBm.bmHeight, 48);
  EXPECT_EQ(dib.dsBm.bmWidthBytes, 288);
  EXPECT_EQ(dib.dsBmih.biBitCount, 24);
  EXPECT_EQ(dib.dsBmih.biCompression, DWORD(BI_RGB));
  ASSERT_NE(dib.dsBm.bmBits, nullptr);

  for (int32_t y : {0, 24, 47}) {
    const uint8_t* red = rendered.Pixel(10, y);
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 255);
    const uint8_t* white = rendered.Pixel(90, y);
    EXPECT_EQ(white[0], 255);
    EXPECT_EQ(white[1], 255);
    EXPECT_EQ(white[2], 255);
  }
}

TEST_F(RenderFittedBitmapTest, FirstRowIsTheTopOfTheDrawing) {
  Rendered rendered;
  Render(folder.Write(L"top.svg",
                      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                      "<rect width='10' height='5' fill='#0000ff'/></svg>"),
         10, 10, rendered);
  ASSERT_NE(rendered.raster.bitmap, nullptr);
  EXPECT_EQ(rendered.Pixel(5, 0)[0], 255);  // blue on top
  EXPECT_EQ(rendered.Pixel(5, 0)[2], 0);
  EXPECT_EQ(rendered.Pixel(5, 9)[0], 255);  // white below
  EXPECT_EQ(rendered.Pixel(5, 9)[2], 255);
}

TEST_F(RenderFittedBitmapTest, OddWidthRowsArePadded) {
  Rendered rendered;
  Render(folder.Write(L"five.svg",
                      "<svg xmlns='http://www.w3.org/2000/svg' width='5' height='3'>"
                      "<rect width='5' height='3' fill='#102030'/></svg>"),
         5, 3, rendered);
  ASSERT_NE(rendered.raster.bitmap, nullptr);
  EXPECT_EQ(rendered.dib.dsBm.bmWidthBytes, 16);
  for (int32_t y = 0; y < 3; ++y) {
    const uint8_t* last = rendered.Pixel(4, y);
    EXPECT_EQ(last[0], 0x30);
    EXPECT_EQ(last[1], 0x20);
    EXPECT_EQ(last[2], 0x10);
  }
}

TEST_F(RenderFittedBitmapTest, PlainTextInSvgzFileIsShown) {
  Rendered rendered;
  Render(folder.Write(L"plain.svgz", kHalfRed), 50, 50, rendered);
  ASSERT_NE(rendered.raster.bitmap, nullptr);
  EXPECT_EQ(rendered.raster.width, 50);
  EXPECT_EQ(rendered.raster.height, 25);
}

TEST_F(RenderFittedBitmapTest, HugeBoxIsCappedAt8192) {
  Rendered rendered;
  Render(folder.Write(L"wide.svg",
                      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='30'/>"),
         20000, 20000, rendered);
  EXPECT_EQ(rendered.raster.width, 8192);
  EXPECT_EQ(rendered.raster.height, 2457);
  ASSERT_NE(rendered.raster.bitmap, nullptr);
  EXPECT_EQ(rendered.dib.dsBm.bmWidth, 8192);
  EXPECT_EQ(rendered.Pixel(8191, 2456)[1], 255);  // empty drawing: all white
}

}  // namespace
