// Gzip-compressed SVG pictures in <image>: inflated in steps within the
// document budget (lunasvg_hooks/picture_inflate.cpp), never past the most
// a picture may be, and drawn as an uncompressed SVG picture is.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <cstdint>
#include <string>

#include "../common/encoded_text.h"
#include "../common/hostile_files.h"
#include "../common/png_picture.h"
#include "lunasvg_hooks/picture_hooks.h"
#include "raster/document_budget.h"

namespace {

const std::string kPicture =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
    "<rect width='10' height='10' fill='#008000'/></svg>";

TEST(SvgzPicture, InflatesAStreamAndHoldsItsBytesUntilFreed) {
  DocumentBudget budget;
  const uint64_t before = budget.counts.memory;
  const std::string stream = Gzip(kPicture) + "trailing bytes, ignored";
  dorpane_inflated inflated;
  ASSERT_TRUE(dorpane_inflate_picture(stream.data(), stream.size(), &inflated));
  EXPECT_EQ(std::string(inflated.bytes, inflated.length), kPicture);
  EXPECT_GE(inflated.held, inflated.length);
  EXPECT_EQ(budget.counts.memory, before - inflated.held);
  dorpane_inflated_free(&inflated);
  EXPECT_EQ(inflated.bytes, nullptr);
  EXPECT_EQ(budget.counts.memory, before);
}

TEST(SvgzPicture, RefusesBrokenStreamsHoldingNothing) {
  const std::string whole = Gzip(kPicture);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not gzip", kPicture},
      {"empty", ""},
      {"the header alone", whole.substr(0, 10)},
      {"truncated", whole.substr(0, whole.size() / 2)},
      {"corrupt", whole.substr(0, 10) + std::string(64, '\xff')},
  };
  for (const auto& c : cases) {
    DocumentBudget budget;
    const uint64_t before = budget.counts.memory;
    dorpane_inflated inflated;
    EXPECT_FALSE(dorpane_inflate_picture(c.bytes.data(), c.bytes.size(), &inflated)) << c.name;
    EXPECT_EQ(inflated.bytes, nullptr) << c.name;
    EXPECT_EQ(budget.counts.memory, before) << c.name;
    EXPECT_FALSE(budget.counts.spent) << c.name;
  }
}

TEST(SvgzPicture, StopsABombAtThePictureBoundOrTheBudget) {
  const std::string bomb = GzipBomb(100);  // 100 MB of spaces
  {
    // Within a thumbnail's budget the bound stops it first.
    DocumentBudget budget;
    const uint64_t before = budget.counts.memory;
    dorpane_inflated inflated;
    EXPECT_FALSE(dorpane_inflate_picture(bomb.data(), bomb.size(), &inflated));
    EXPECT_EQ(budget.counts.memory, before);
    EXPECT_FALSE(budget.counts.spent);
  }
  {
    // A budget of 8 MB is spent before it.
    DocumentBudget budget({1ull << 40, 8u << 20, 0xffffffffu, nullptr});
    dorpane_inflated inflated;
    EXPECT_FALSE(dorpane_inflate_picture(bomb.data(), bomb.size(), &inflated));
    EXPECT_EQ(budget.counts.memory, 8u << 20);
    EXPECT_TRUE(budget.counts.spent);
  }
}

// The pixel at (50, 50) of the drawing at 100 x 100 on white, as 0xRRGGBB;
// 1 when the document does not load.
uint32_t Middle(const std::string& href) {
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
                          "<image width='100' height='100' href='" + href + "'/></svg>";
  auto document = lunasvg::Document::loadFromData(svg);
  if (!document) return 1;
  lunasvg::Bitmap bitmap = document->renderToBitmap(100, 100, 0xffffffff);
  const uint8_t* p = bitmap.data() + 50 * bitmap.stride() + 50 * 4;  // BGRA
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

TEST(SvgzPicture, IsDrawnAsTheSvgPictureItHolds) {
  EXPECT_EQ(Middle("data:image/svg+xml;base64," + Base64(Gzip(kPicture))), 0x008000u);
  EXPECT_EQ(Middle("data:;base64," + Base64(Gzip(kPicture))), 0x008000u);
  // A truncated one is no picture; the drawing around it still draws.
  EXPECT_EQ(Middle("data:image/svg+xml;base64," + Base64(Gzip(kPicture).substr(0, 30))),
            0xffffffu);
}

}  // namespace
