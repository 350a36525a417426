// Thumbnails: the fitted size, not the requested one, on white.
#include "fixtures.h"

namespace {

using ThumbnailTest = ListerTest;

// B, G, R of a pixel in a 24-bit top-down DIB section.
uint32_t Pixel24(const BITMAP& bitmap, int x, int y) {
  const auto* row = static_cast<const uint8_t*>(bitmap.bmBits) + y * bitmap.bmWidthBytes;
  const uint8_t* p = row + x * 3;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST_F(ThumbnailTest, WideDrawingIsFittedIntoTheSquareOnWhite) {
  const std::wstring path = folder.Write(L"half-red.svg", kHalfRed);
  char content[16] = "ignored";
  HBITMAP thumbnail = plugin.ListGetPreviewBitmapW(path.c_str(), 96, 96, content, 16);
  ASSERT_NE(thumbnail, nullptr);
  BITMAP bitmap{};
  ASSERT_EQ(GetObjectW(thumbnail, sizeof(bitmap), &bitmap), int(sizeof(bitmap)));
  EXPECT_EQ(bitmap.bmWidth, 96);
  EXPECT_EQ(bitmap.bmHeight, 48);
  EXPECT_EQ(bitmap.bmBitsPixel, 24);
  ASSERT_NE(bitmap.bmBits, nullptr);
  EXPECT_EQ(Pixel24(bitmap, 10, 24), 0xFF0000u);  // the red half
  EXPECT_EQ(Pixel24(bitmap, 70, 24), kWhite);     // transparency became white
  EXPECT_EQ(Pixel24(bitmap, 95, 47), kWhite);
  EXPECT_NE(DeleteObject(thumbnail), 0) << "the bitmap is the host's to delete";
}

TEST_F(ThumbnailTest, UnrenderableFilesGiveNoBitmap) {
  for (const auto* name : {L"archive.svg", L"missing.svg"}) {
    const std::wstring path =
        std::wstring(name) == L"missing.svg" ? folder.PathOf(name) : folder.Write(name, kNotSvg);
    EXPECT_EQ(plugin.ListGetPreviewBitmapW(path.c_str(), 96, 96, nullptr, 0), nullptr) << name;
  }
}

}  // namespace
