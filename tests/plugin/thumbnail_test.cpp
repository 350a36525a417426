// Thumbnails: the fitted size, not the requested one, on white; the
// deadline of the settings file; several host threads at once; and nothing
// left behind by the workers that render them.
#include <atomic>
#include <thread>

#include "../common/scaling_families.h"
#include "../windows/process_counts.h"
#include "fixtures.h"
#include "renderer_counts.h"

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

TEST_F(ThumbnailTest, NoPathGivesNoBitmap) {
  EXPECT_EQ(plugin.ListGetPreviewBitmapW(nullptr, 96, 96, nullptr, 0), nullptr);
}

TEST_F(ThumbnailTest, UnrenderableFilesGiveNoBitmap) {
  for (const auto* name : {L"archive.svg", L"missing.svg"}) {
    const std::wstring path =
        std::wstring(name) == L"missing.svg" ? folder.PathOf(name) : folder.Write(name, kNotSvg);
    EXPECT_EQ(plugin.ListGetPreviewBitmapW(path.c_str(), 96, 96, nullptr, 0), nullptr) << name;
  }
}

// Masks that fan out 16 levels deep: drawn within the thumbnail's budget,
// after seconds of work under emulation and never within a millisecond.
std::string Slow() { return FamilyNamed("mask-fanout").make(4); }

std::string Deadline(int milliseconds) {
  return "[dorpane]\r\nthumbnail_deadline=" + std::to_string(milliseconds) + "\r\n";
}

bool Shown(HBITMAP thumbnail) {
  if (thumbnail != nullptr) DeleteObject(thumbnail);
  return thumbnail != nullptr;
}

TEST_F(ThumbnailTest, TheSettingsFilesDeadlineEndsTheWaitAndTheBudgetDecidesWithin) {
  const std::wstring slow = folder.Write(L"slow.svg", Slow());
  const ScalingFamily& refused = FamilyNamed("long-id-rule");
  const std::wstring spent =
      // Refused by the 64-bit renderer, which draws for both plug-ins here.
      folder.Write(L"spent.svg", refused.make(refused.firstRefusedScale64));
  const int threads = ThreadCount();
  UseSettingsText(Deadline(1));
  EXPECT_FALSE(Shown(plugin.ListGetPreviewBitmapW(slow.c_str(), 256, 256, nullptr, 0)));
  LetThreadsEndIn32Bit(threads);
  UseSettingsText(Deadline(kTestThumbnailDeadline));
  EXPECT_TRUE(Shown(plugin.ListGetPreviewBitmapW(slow.c_str(), 256, 256, nullptr, 0)));
  EXPECT_FALSE(Shown(plugin.ListGetPreviewBitmapW(spent.c_str(), 256, 256, nullptr, 0)));
  LetThreadsEndIn32Bit(threads);
}

// Only on 64-bit: the 32-bit run is Wine under qemu-i386, which ends a
// process whose threads call into Wine several at once ("illegal
// instruction", then a qemu segmentation fault); a skip at run time ends it
// too, so the case is not compiled there.
#ifdef _WIN64
// 100 + 50 * i by 100 pixels, all in one colour.
struct Solid {
  int width;
  uint32_t rgb;
};
const Solid kSolids[] = {{100, 0xFF0000}, {150, 0x00FF00}, {200, 0x0000FF}, {250, 0x808000}};

std::string SolidSvg(const Solid& solid) {
  char colour[8];
  snprintf(colour, sizeof colour, "%06X", solid.rgb);
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(solid.width) +
         "' height='100'><rect width='100%' height='100%' fill='#" + colour + "'/></svg>";
}

TEST_F(ThumbnailTest, FourHostThreadsAtOnceEachGetTheirOwn) {
  std::wstring paths[5];
  for (int i = 0; i < 4; ++i) {
    paths[i] = folder.Write(L"solid" + std::to_wstring(i) + L".svg", SolidSvg(kSolids[i]));
  }
  paths[4] = folder.Write(L"slow.svg", Slow());
  HBITMAP thumbnails[5] = {};
  std::atomic<int> waiting{5};
  std::vector<std::thread> threads;
  for (int i = 0; i < 5; ++i) {
    threads.emplace_back([&, i] {
      // All five ask together.
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      thumbnails[i] = plugin.ListGetPreviewBitmapW(paths[i].c_str(), 96, 96, nullptr, 0);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(thumbnails[i], nullptr);
    BITMAP bitmap{};
    ASSERT_EQ(GetObjectW(thumbnails[i], sizeof(bitmap), &bitmap), int(sizeof(bitmap)));
    EXPECT_EQ(bitmap.bmWidth, 96);
    EXPECT_EQ(bitmap.bmHeight, 96 * 100 / kSolids[i].width);
    EXPECT_EQ(Pixel24(bitmap, 48, bitmap.bmHeight / 2), kSolids[i].rgb);
    DeleteObject(thumbnails[i]);
  }
  EXPECT_TRUE(Shown(thumbnails[4])) << "the slow one, within its budget";
}
#endif

TEST_F(ThumbnailTest, ThumbnailsGivenUpOnLeaveNoThreadOrHandle) {
  const std::wstring quick = folder.Write(L"half-red.svg", kHalfRed);
  const std::wstring slow = folder.Write(L"slow.svg", Slow());
  const int before = ThreadCount();
  ASSERT_TRUE(Shown(plugin.ListGetPreviewBitmapW(quick.c_str(), 96, 96, nullptr, 0)));
  for (int i = 0; i < 1000 && ThreadCount() > before; ++i) Sleep(10);
  const int threads = ThreadCount();
  const int handles = HandleCount();
  const size_t renderers = RendererProcessIds().size();
  UseSettingsText(Deadline(1));
  for (int i = 0; i < 30; ++i) {
    Shown(plugin.ListGetPreviewBitmapW((i % 3 ? quick : slow).c_str(), 96, 96, nullptr, 0));
    LetThreadsEndIn32Bit(threads);
  }
  UseSettingsText(Deadline(kTestThumbnailDeadline));
  // The workers of the thumbnails given up on end on their own; a renderer
  // started ahead while another finished a cancelled render stays, as the
  // pool keeps it.
  const bool returned = CountsReturnToWithRenderers(threads, handles, renderers);
  EXPECT_TRUE(returned) << ThreadCount() << " threads (" << threads << " before), "
                        << HandleCount() << " handles (" << handles << " before)";
}

}  // namespace
