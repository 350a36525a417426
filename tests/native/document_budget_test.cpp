// The document budget natively: every member of the scaling families ends
// drawn or refused as the budget decides (the cap on memory differs between
// 32-bit and 64-bit builds); nesting is refused past the library's depth
// while parsing; what the library holds for a picture while it shrinks or
// parses it is held before it is made; a budget is current for exactly as long as it lives, and a
// spent one stays spent; a set cancel flag or a passed deadline ends a load
// or a render, from this thread or another, and a cleared flag changes
// nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../common/hostile_files.h"
#include "../common/scaling_families.h"
#include "../common/svg_pieces.h"
#include "raster/budget_class.h"
#include "raster/document_budget.h"
#include "raster/document_load.h"
#include "raster/pipeline.h"

namespace {

PipelineTarget Memory(void* context, FittedSize size) {
  auto& pixels = *static_cast<std::vector<uint8_t>*>(context);
  pixels.assign(4 * static_cast<size_t>(size.width) * static_cast<size_t>(size.height), 0);
  return {pixels.data(), pixels.data()};
}

// Rendered into a 256 x 256 box as a thumbnail is.
bool Draws(const std::string& bytes) {
  std::vector<uint8_t> pixels;
  const PipelineRequest request = {bytes.data(), bytes.size(), 256,     256,
                                   kWhiteBackdrop, BudgetClass::kThumbnail, nullptr, nullptr};
  return RunPipeline(request, Memory, &pixels).end == RenderEnd::kDrawn;
}

// The library's bitmap drawn inside whatever budget is current.
lunasvg::Bitmap DrawnBitmap(const lunasvg::Document& document, int32_t width, int32_t height) {
  lunasvg::Bitmap bitmap(width, height);
  if (DrawGuarded(document, bitmap) != RenderEnd::kDrawn) return lunasvg::Bitmap();
  return bitmap;
}

std::string Nested(int depth) {
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
  for (int i = 0; i < depth; ++i) text += "<g>";
  text += "<rect width='10' height='10'/>";
  for (int i = 0; i < depth; ++i) text += "</g>";
  return text + "</svg>";
}

TEST(DocumentBudget, EveryFamilyMemberEndsAsTheBudgetDecides) {
  for (const ScalingFamily& family : ScalingFamilies()) {
    for (const int scale : kScales) {
      const int first = FirstRefusedScale(family);
      const bool refused = first > 0 && scale >= first;
      EXPECT_EQ(Draws(family.make(scale)), !refused) << family.name << " at " << scale << "x";
    }
  }
}

TEST(DocumentBudget, NestingIsRefusedPastTheLibrarysDepthWhileParsing) {
  // The root <svg> is one level; an empty element opens none.
  const struct {
    int groups;
    bool drawn;
  } cases[] = {{1, true}, {255, true}, {256, false}, {100000, false}};
  for (const auto& nesting : cases) {
    EXPECT_EQ(Draws(Nested(nesting.groups)), nesting.drawn) << nesting.groups << " groups";
  }
}

// Loaded and drawn into 256 x 256 in the viewer's budget; null when refused.
lunasvg::Bitmap DrawnInTheViewersBudget(const std::string& bytes) {
  const DocumentBudget budget(LimitsFor(BudgetClass::kViewer, nullptr));
  std::unique_ptr<lunasvg::Document> document = LoadGuardedDocument(bytes.data(), bytes.size());
  if (!document) return lunasvg::Bitmap();
  return DrawnBitmap(*document, 256, 256);
}

TEST(DocumentBudget, APictureShrunkAtItsFullWidthIsHeldForItsColumnsBeforeTheyAreMade) {
  // 1000 x 1000 pixels: 4 MB decoded, 16 MB of columns, drawn as a black
  // band along the top.
  const lunasvg::Bitmap small = DrawnInTheViewersBudget(SquashedPictureDrawing(1000, 1000));
  ASSERT_FALSE(small.isNull());
  const uint8_t* middle = small.data() + 128 * 4;  // premultiplied BGRA
  EXPECT_EQ((std::vector<int>{middle[0], middle[1], middle[2], middle[3]}),
            (std::vector<int>{0, 0, 0, 255}));
  // 8200 x 8200: 269 MB decoded, within the viewer's memory, but 1.08 GB of
  // columns beside it are not.
  EXPECT_TRUE(DrawnInTheViewersBudget(SquashedPictureDrawing(8200, 8200)).isNull());
}

TEST(DocumentBudget, AnSvgPicturesDecodedBytesAreHeldWhileItIsParsed) {
  // A picture of 4 MB, nearly all of it spaces between its elements: its
  // href is held for as long as the document lives, the drawing's text for
  // the whole load, and the decoded copy once more while the picture is
  // parsed.
  const std::string picture = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>" +
                              std::string(4 << 20, ' ') + "<rect width='10' height='10'/></svg>";
  const std::string drawing = kOpen + "<image width='100' height='100' href=\"data:image/svg+xml," +
                              picture + "\"/>" + kClose;
  uint64_t kept = 0;
  {
    const DocumentBudget budget;
    const std::unique_ptr<lunasvg::Document> document =
        LoadGuardedDocument(drawing.data(), drawing.size());
    ASSERT_NE(document, nullptr);
    kept = kThumbnailLimits.memoryBytes - budget.counts.memory;
  }
  const struct {
    uint64_t beyondWhatIsKept;
    bool loads;
  } cases[] = {{drawing.size() + picture.size() / 2, false},
               {drawing.size() + picture.size() + (64 << 10), true}};
  for (const auto& test : cases) {
    BudgetLimits limits = kThumbnailLimits;
    limits.memoryBytes = kept + test.beyondWhatIsKept;
    const DocumentBudget budget(limits);
    EXPECT_EQ(LoadGuardedDocument(drawing.data(), drawing.size()) != nullptr, test.loads)
        << test.beyondWhatIsKept << " bytes beyond what the document keeps";
  }
}

// 2,000 rectangles: far within the budget, and more than the 1,024 charges
// after which the clock is first read, both while loading and rendering.
std::string ManyRects() {
  return kOpen + Repeat("<rect width='10' height='10' fill='teal'/>", 2000) + kClose;
}

BudgetLimits WithWork(uint64_t workUnits) {
  BudgetLimits limits = kThumbnailLimits;
  limits.workUnits = workUnits;
  return limits;
}

TEST(DocumentBudget, IsCurrentWhileItLivesAndStaysSpent) {
  // 5,000 units: a single rectangle loads within them, 2,000 do not.
  const std::string one = kOpen + "<rect width='10' height='10'/>" + kClose;
  const std::string many = ManyRects();
  const BudgetLimits small = WithWork(5000);
  {
    const DocumentBudget fresh(small);
    ASSERT_NE(LoadGuardedDocument(one.data(), one.size()), nullptr);
  }
  EXPECT_EQ(dorpane_budget_current(), nullptr);
  ASSERT_NE(LoadGuardedDocument(many.data(), many.size()), nullptr)
      << "nothing is counted without a budget";
  {
    const DocumentBudget outer;
    {
      const DocumentBudget inner(small);
      EXPECT_EQ(dorpane_budget_current(), &inner.counts);
      EXPECT_EQ(LoadGuardedDocument(many.data(), many.size()), nullptr);
      EXPECT_EQ(LoadGuardedDocument(one.data(), one.size()), nullptr)
          << "a spent budget stays spent";
    }
    EXPECT_EQ(dorpane_budget_current(), &outer.counts);
    EXPECT_NE(LoadGuardedDocument(many.data(), many.size()), nullptr)
        << "each document has its own budget";
  }
  EXPECT_EQ(dorpane_budget_current(), nullptr);
}

enum class Phase { kLoad, kRender };

// The budget lives around one phase only; the other runs with none current.
lunasvg::Bitmap DrawWithLimits(const std::string& bytes, const BudgetLimits& limits, Phase phase) {
  std::unique_ptr<lunasvg::Document> document;
  {
    std::optional<DocumentBudget> budget;
    if (phase == Phase::kLoad) budget.emplace(limits);
    document = LoadGuardedDocument(bytes.data(), bytes.size());
  }
  if (!document) return lunasvg::Bitmap();
  std::optional<DocumentBudget> budget;
  if (phase == Phase::kRender) budget.emplace(limits);
  return DrawnBitmap(*document, 100, 100);
}

BudgetLimits WithTime(uint32_t milliseconds, const volatile int32_t* cancel) {
  BudgetLimits limits = kThumbnailLimits;
  limits.milliseconds = milliseconds;
  limits.cancel = cancel;
  return limits;
}

TEST(DocumentBudget, ASetCancelFlagOrAPassedDeadlineEndsTheLoadAndTheRender) {
  const std::string drawing = ManyRects();
  static const int32_t kSet = 1;
  static const int32_t kCleared = 0;
  const struct {
    const char* name;
    BudgetLimits limits;
  } ended[] = {
      {"cancel flag set", WithTime(kThumbnailLimits.milliseconds, &kSet)},
      {"deadline passed", WithTime(0, nullptr)},
      {"deadline passed, flag cleared", WithTime(0, &kCleared)},
  };
  for (const auto& test : ended) {
    for (const Phase phase : {Phase::kLoad, Phase::kRender}) {
      EXPECT_TRUE(DrawWithLimits(drawing, test.limits, phase).isNull())
          << test.name << (phase == Phase::kLoad ? " while loading" : " while rendering");
    }
  }
}

TEST(DocumentBudget, AClearedCancelFlagChangesNothing) {
  const std::string drawing = ManyRects();
  const lunasvg::Bitmap expected = DrawWithLimits(drawing, kThumbnailLimits, Phase::kLoad);
  ASSERT_FALSE(expected.isNull());
  const size_t bytes = static_cast<size_t>(expected.stride()) * expected.height();
  static const int32_t kCleared = 0;
  for (const Phase phase : {Phase::kLoad, Phase::kRender}) {
    const lunasvg::Bitmap drawn =
        DrawWithLimits(drawing, WithTime(kThumbnailLimits.milliseconds, &kCleared), phase);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(std::memcmp(drawn.data(), expected.data(), bytes), 0);
  }

  uint64_t charged[2];
  for (const int32_t* cancel : {static_cast<const int32_t*>(nullptr), &kCleared}) {
    const DocumentBudget budget(WithTime(kThumbnailLimits.milliseconds, cancel));
    std::unique_ptr<lunasvg::Document> document = LoadGuardedDocument(drawing.data(), drawing.size());
    ASSERT_TRUE(document);
    ASSERT_FALSE(DrawnBitmap(*document, 100, 100).isNull());
    charged[cancel ? 1 : 0] = kThumbnailLimits.workUnits - budget.counts.work;
  }
  EXPECT_EQ(charged[0], charged[1]) << "the same work is charged with or without a flag";
}

// A mask that fans out 64 levels deep is 2^64 renders: with no cap on work
// it would never end, so only the flag, written by another thread as it
// would be by the renderer's client, can end it. Whenever the write lands,
// before the first charge or during the render, the outcome is the same.
TEST(DocumentBudget, AFlagSetByAnotherThreadEndsARenderThatWouldNotEnd) {
  const std::string drawing = FamilyNamed("mask-fanout").make(16);
  std::unique_ptr<lunasvg::Document> document = LoadGuardedDocument(drawing.data(), drawing.size());
  ASSERT_TRUE(document);

  volatile int32_t cancel = 0;
  BudgetLimits unbounded = WithTime(std::numeric_limits<uint32_t>::max(), &cancel);
  unbounded.workUnits = std::numeric_limits<uint64_t>::max();
  std::atomic<bool> started{false};
  std::thread canceller([&] {
    while (!started.load()) std::this_thread::yield();
    cancel = 1;
  });
  lunasvg::Bitmap bitmap;
  {
    const DocumentBudget budget(unbounded);
    started = true;
    bitmap = DrawnBitmap(*document, 64, 64);
  }
  canceller.join();
  EXPECT_TRUE(bitmap.isNull());
}

}  // namespace
