// The pipeline from bytes to rows natively: the status of every way a
// render ends, the fitted size it reports, when it asks for memory, rows
// that are the library's drawing composited (the same whether drawn in
// place or beside), a kept document drawn again without a parse, and the
// two budget classes, and where the drawing goes in the raster.
#include "raster/pipeline.h"

#include <gtest/gtest.h>
#include <lunasvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../common/placed_drawing.h"
#include "../common/scaling_families.h"
#include "../common/svg_pieces.h"

namespace {

// 200 x 100: red left half, the right half transparent.
const std::string kHalfRed =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
    "<rect width='100' height='100' fill='#ff0000'/></svg>";

// 2,000 rectangles: far within the budget, and enough charges that a flag
// set once the fit is known is read while drawing.
std::string ManyRects() {
  return kOpen + Repeat("<rect width='10' height='10' fill='teal'/>", 2000) + kClose;
}

// Memory the pipeline asks for, separate or in place, and what it was told.
struct Target {
  bool inPlace = false;
  volatile int32_t* cancelOnAsk = nullptr;  // set when the memory is asked for
  int asked = 0;
  FittedSize askedSize{0, 0};
  std::vector<uint8_t> premultiplied;
  std::vector<uint8_t> rows;

  static PipelineTarget For(void* context, FittedSize size) {
    auto& target = *static_cast<Target*>(context);
    ++target.asked;
    target.askedSize = size;
    if (target.cancelOnAsk) *target.cancelOnAsk = 1;
    const size_t pixels = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
    const size_t rowBytes = BgrRowStride(size.width) * static_cast<size_t>(size.height);
    // Padding bytes are never written: a marker shows that.
    target.premultiplied.assign(4 * pixels, 0);
    target.rows.assign(rowBytes, 0xA5);
    if (target.inPlace) {
      target.premultiplied.assign(std::max(4 * pixels, rowBytes), 0);
      return {target.premultiplied.data(), target.premultiplied.data()};
    }
    return {target.premultiplied.data(), target.rows.data()};
  }

  // The result rows, wherever they were written.
  const uint8_t* Rows() const { return inPlace ? premultiplied.data() : rows.data(); }
};

PipelineRequest Request(const std::string& bytes, int32_t box,
                        BudgetClass budgetClass = BudgetClass::kThumbnail,
                        const volatile int32_t* cancel = nullptr, KeptParse* kept = nullptr) {
  return {bytes.data(), bytes.size(), box, box, kWhiteBackdrop, budgetClass, cancel, kept};
}

const char* Name(RenderEnd status) {
  switch (status) {
    case RenderEnd::kDrawn: return "drawn";
    case RenderEnd::kNotADrawing: return "unreadable";
    case RenderEnd::kEmptyFit: return "empty fit";
    case RenderEnd::kOverBudget: return "over budget";
    case RenderEnd::kCancelled: return "cancelled";
    case RenderEnd::kNoMemory: return "no memory";
    default: return "not a pipeline ending";
  }
}

TEST(Pipeline, EveryWayARenderEndsHasItsStatusAndReportsWhatWasFitted) {
  volatile int32_t setBefore = 1;
  volatile int32_t setWhileDrawing = 0;
  volatile int32_t cleared = 0;
  const ScalingFamily& overBudget = FamilyNamed("long-id-rule");
  const struct {
    const char* name;
    std::string bytes;
    int32_t boxWidth, boxHeight;
    const volatile int32_t* cancel;
    volatile int32_t* cancelOnAsk;
    RenderEnd status;
    FittedSize size;
    bool targetAsked;
  } cases[] = {
      {"not a drawing", "this is not a drawing", 100, 100, nullptr, nullptr,
       RenderEnd::kNotADrawing, {0, 0}, false},
      {"no bytes", "", 100, 100, nullptr, nullptr, RenderEnd::kNotADrawing, {0, 0}, false},
      {"zero width", "<svg xmlns='http://www.w3.org/2000/svg' width='0' height='10'/>", 100,
       100, nullptr, nullptr, RenderEnd::kNotADrawing, {0, 0}, false},
      {"truncated to nothing", "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1'/>",
       100, 100, nullptr, nullptr, RenderEnd::kEmptyFit, {100, 0}, false},
      {"empty box", kHalfRed, 0, 100, nullptr, nullptr, RenderEnd::kEmptyFit, {0, 0}, false},
      {"negative box", kHalfRed, 96, -5, nullptr, nullptr, RenderEnd::kEmptyFit, {-10, -5},
       false},
      {"over budget", overBudget.make(FirstRefusedScale(overBudget)), 256, 256, nullptr, nullptr,
       RenderEnd::kOverBudget, {0, 0}, false},
      {"cancelled before", kHalfRed, 100, 100, &setBefore, nullptr, RenderEnd::kCancelled,
       {0, 0}, false},
      {"cancelled while drawing", ManyRects(), 100, 100, &setWhileDrawing, &setWhileDrawing,
       RenderEnd::kCancelled, {100, 100}, true},
      {"flag cleared", kHalfRed, 100, 100, &cleared, nullptr, RenderEnd::kDrawn, {100, 50}, true},
      {"drawn", kHalfRed, 100, 100, nullptr, nullptr, RenderEnd::kDrawn, {100, 50}, true},
  };
  for (const auto& c : cases) {
    Target target;
    target.cancelOnAsk = c.cancelOnAsk;
    PipelineRequest request = Request(c.bytes, c.boxWidth, BudgetClass::kThumbnail, c.cancel);
    request.boxHeight = c.boxHeight;
    const RenderOutcome result = RunPipeline(request, Target::For, &target);
    EXPECT_STREQ(Name(result.end), Name(c.status)) << c.name;
    EXPECT_EQ(result.size.width, c.size.width) << c.name;
    EXPECT_EQ(result.size.height, c.size.height) << c.name;
    EXPECT_EQ(target.asked, c.targetAsked ? 1 : 0) << c.name;
    if (c.targetAsked) {
      EXPECT_EQ(target.askedSize.width, c.size.width) << c.name;
      EXPECT_EQ(target.askedSize.height, c.size.height) << c.name;
    }
  }
}

TEST(Pipeline, NoMemoryForTheRasterEndsTheRender) {
  const std::string drawing = kHalfRed;
  const auto none = [](void*, FittedSize) { return PipelineTarget{nullptr, nullptr}; };
  const RenderOutcome result = RunPipeline(Request(drawing, 100), none, nullptr);
  EXPECT_STREQ(Name(result.end), "no memory");
  EXPECT_EQ(result.size.width, 100);
  EXPECT_EQ(result.size.height, 50);
}

// What the rows must hold: the library's own render, placed in the raster
// as the pipeline places it, composited by the reference form of the pass.
std::vector<uint8_t> Expected(const std::string& bytes, FittedSize size, const Backdrop& backdrop) {
  auto document = lunasvg::Document::loadFromData(bytes);
  lunasvg::Bitmap bitmap = PlacedDrawing(*document, size.width, size.height);
  std::vector<uint8_t> rows(BgrRowStride(size.width) * static_cast<size_t>(size.height), 0xA5);
  CompositePremultipliedScalar(bitmap.data(), static_cast<size_t>(bitmap.stride()), size.width,
                               size.height, rows.data(), BgrRowStride(size.width), backdrop);
  return rows;
}

TEST(Pipeline, RowsAreTheLibrarysDrawingCompositedInPlaceOrBeside) {
  const Backdrop checkerboard = {255, 204, 8};
  const struct {
    int32_t box;
    Backdrop backdrop;
  } cases[] = {{301, kWhiteBackdrop}, {301, checkerboard}, {97, {30, 200, 5}}, {2, kWhiteBackdrop}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "box " << c.box << " square " << c.backdrop.square);
    std::vector<uint8_t> rows[2];
    for (const bool inPlace : {false, true}) {
      Target target;
      target.inPlace = inPlace;
      PipelineRequest request = Request(kTranslucent, c.box);
      request.backdrop = c.backdrop;
      const RenderOutcome result = RunPipeline(request, Target::For, &target);
      ASSERT_STREQ(Name(result.end), "drawn");
      const size_t bytes = BgrRowStride(result.size.width) * result.size.height;
      const std::vector<uint8_t> expected = Expected(kTranslucent, result.size, c.backdrop);
      const size_t stride = BgrRowStride(result.size.width);
      const size_t used = 3 * static_cast<size_t>(result.size.width);
      // Compared row by row over the pixels: in place, the padding holds what
      // the library left there.
      for (int32_t y = 0; y < result.size.height; ++y) {
        ASSERT_EQ(std::memcmp(target.Rows() + y * stride, expected.data() + y * stride, used), 0)
            << "row " << y << (inPlace ? " in place" : " beside");
      }
      if (!inPlace) {
        EXPECT_EQ(std::memcmp(target.Rows(), expected.data(), bytes), 0) << "padding";
      }
      rows[inPlace].assign(target.Rows(), target.Rows() + bytes);
      for (int32_t y = 0; y < result.size.height; ++y) {
        std::memset(rows[inPlace].data() + y * stride + used, 0, stride - used);
      }
    }
    EXPECT_EQ(rows[0], rows[1]);
  }
}

// Where a shape lies along one line of the rows, from the coverage of each
// pixel on it (the box filter's: a pixel holds the share of it covered), for
// a shape more than a pixel long.
struct Span {
  double from = 0, to = 0;
};

template <typename Coverage>
Span SpanAlong(const uint8_t* first, ptrdiff_t step, int32_t count, Coverage coverage) {
  int32_t firstInked = -1, lastInked = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (coverage(first + i * step) <= 0) continue;
    if (firstInked < 0) firstInked = i;
    lastInked = i;
  }
  if (firstInked < 0) return {};
  return {firstInked + 1 - coverage(first + firstInked * step),
          lastInked + coverage(first + lastInked * step)};
}

// Onto white: green is gone wherever either shape covers, blue only where
// the red one does (red over blue leaves 255 * (1 - red's coverage)).
double Drawn(const uint8_t* bgr) { return (255 - bgr[1]) / 255.0; }
double Red(const uint8_t* bgr) { return (255 - bgr[0]) / 255.0; }

// A fitted size truncated to whole pixels leaves the two axes' ratios to the
// document unequal. A drawing with a viewBox keeps one scale, the smaller
// ratio, and is centred along the other axis (or aligned as its
// preserveAspectRatio says), where a browser drawing it as an image of that
// size puts it; one without a viewBox, or with "none", is stretched to the
// raster along each axis, as a browser stretches it. The document's upper
// half is blue from edge to edge, a red square sits in its lower right
// corner: the blue comes out as wide as the scale makes the document, with
// the room placed by the rule, and the square at the right edge where the
// scale puts it (square, with one scale). The last case fits exactly, with
// equal ratios.
TEST(Pipeline, ADrawingIsPlacedInItsWholePixelRasterAsABrowserPlacesIt) {
  const struct {
    int32_t documentWidth, documentHeight, box;
    bool viewBox;
    const char* preserveAspectRatio;
    double alignX, alignY;  // -1: stretched
  } cases[] = {
      {300, 199, 256, true, "", 0.5, 0.5},
      {199, 300, 256, true, "", 0.5, 0.5},
      {1000, 333, 256, true, "", 0.5, 0.5},
      {7, 3, 10, true, "", 0.5, 0.5},
      {120, 80, 301, true, "xMidYMid meet", 0.5, 0.5},
      {300, 199, 256, true, "xMaxYMax", 1, 1},
      {199, 300, 256, true, "xMinYMin", 0, 0},
      {300, 199, 256, true, "none", -1, -1},
      {300, 199, 256, false, "", -1, -1},
      {199, 300, 256, false, "xMidYMid", -1, -1},
      {200, 100, 96, true, "", 0.5, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.documentWidth << "x" << c.documentHeight << " into "
                                    << c.box << (c.viewBox ? " with a viewBox " : " ")
                                    << c.preserveAspectRatio);
    const double w = c.documentWidth, h = c.documentHeight;
    const std::string size = std::to_string(c.documentWidth) + "' height='" +
                             std::to_string(c.documentHeight);
    const std::string drawing =
        "<svg xmlns='http://www.w3.org/2000/svg' width='" + size + "'" +
        (c.viewBox ? " viewBox='0 0 " + std::to_string(c.documentWidth) + " " +
                         std::to_string(c.documentHeight) + "'"
                   : std::string()) +
        " preserveAspectRatio='" + c.preserveAspectRatio +
        "'><rect width='100%' height='50%' fill='#0000ff'/><rect x='" + std::to_string(w - h / 2) +
        "' y='" + std::to_string(h / 2) + "' width='" + std::to_string(h / 2) + "' height='" +
        std::to_string(h / 2) + "' fill='#ff0000'/></svg>";
    Target target;
    const RenderOutcome result = RunPipeline(Request(drawing, c.box), Target::For, &target);
    ASSERT_STREQ(Name(result.end), "drawn");
    const int32_t width = result.size.width, height = result.size.height;
    const bool stretched = c.alignX < 0;
    const double scaleX = stretched ? width / w : std::min(width / w, height / h);
    const double scaleY = stretched ? height / h : scaleX;
    const double left = stretched ? 0 : (width - scaleX * w) * c.alignX;
    const double top = stretched ? 0 : (height - scaleY * h) * c.alignY;
    const ptrdiff_t stride = static_cast<ptrdiff_t>(BgrRowStride(width));
    const uint8_t* rows = target.Rows();
    const Span blue = SpanAlong(rows + height / 4 * stride, 3, width, Drawn);
    const Span squareAcross = SpanAlong(rows + 3 * height / 4 * stride, 3, width, Red);
    const int32_t squareColumn = static_cast<int32_t>(left + scaleX * (w - h / 4));
    const Span squareDown = SpanAlong(rows + 3 * squareColumn, stride, height, Red);
    const double kPixel = 0.03;  // the rounding of coverage to 8 bits, and more
    EXPECT_NEAR(blue.from, left, kPixel);
    EXPECT_NEAR(blue.to, left + scaleX * w, kPixel);
    EXPECT_NEAR(squareAcross.from, left + scaleX * (w - h / 2), kPixel);
    EXPECT_NEAR(squareAcross.to, left + scaleX * w, kPixel);
    EXPECT_NEAR(squareDown.from, top + scaleY * h / 2, kPixel);
    EXPECT_NEAR(squareDown.to, top + scaleY * h, kPixel);
  }
}

TEST(Pipeline, AKeptDocumentIsDrawnAgainWithoutAParse) {
  KeptParse kept;
  Target first;
  const std::string drawing = ManyRects();
  const RenderOutcome parsed =
      RunPipeline(Request(drawing, 100, BudgetClass::kThumbnail, nullptr, &kept), Target::For,
                  &first);
  ASSERT_STREQ(Name(parsed.end), "drawn");
  ASSERT_NE(kept.document, nullptr);

  // Bytes that do not parse: only the kept document can be drawn from them.
  const std::string garbage = "this is not a drawing";
  Target again;
  const RenderOutcome reused =
      RunPipeline(Request(garbage, 100, BudgetClass::kThumbnail, nullptr, &kept), Target::For,
                  &again);
  ASSERT_STREQ(Name(reused.end), "drawn");
  EXPECT_EQ(again.rows, first.rows);
  // The parse of 2,000 elements is work the second render is not charged.
  EXPECT_LT(reused.work, parsed.work);
  EXPECT_GT(reused.work, 0u);

  Target notKept;
  const RenderOutcome alone = RunPipeline(Request(garbage, 100), Target::For, &notKept);
  EXPECT_STREQ(Name(alone.end), "unreadable");

  // A different size from the same kept parse.
  Target smaller;
  const RenderOutcome resized =
      RunPipeline(Request(garbage, 50, BudgetClass::kThumbnail, nullptr, &kept), Target::For,
                  &smaller);
  EXPECT_STREQ(Name(resized.end), "drawn");
  EXPECT_EQ(resized.size.width, 50);
}

// A viewer's B: the same fitted size onto another backdrop composites the
// kept picture, drawing nothing (no work charged, no bytes needed), into the
// rows a fresh render onto that backdrop gives; another size draws again.
// Thumbnails keep no picture, nor does a drawing above kKeptPictureBytes.
TEST(Pipeline, AViewersPictureGoesOntoAnotherBackdropWithoutDrawing) {
  const std::string drawing = kOpen + std::string("<rect width='60' height='100' fill='teal' "
                                                  "fill-opacity='0.5'/>") + kClose;
  const Backdrop checkerboard = {204, 255, 8};
  auto request = [&](const std::string& bytes, int32_t box, BudgetClass budgetClass,
                     Backdrop backdrop, KeptParse* kept) {
    PipelineRequest r = Request(bytes, box, budgetClass, nullptr, kept);
    r.backdrop = backdrop;
    return r;
  };
  const std::string garbage = "this is not a drawing";
  {
    KeptParse kept;
    Target first, again, fresh, resized;
    ASSERT_STREQ(Name(RunPipeline(request(drawing, 100, BudgetClass::kViewer, kWhiteBackdrop,
                                          &kept), Target::For, &first).end), "drawn");
    EXPECT_EQ(kept.pictureSize.width, 100);
    const RenderOutcome composited = RunPipeline(
        request(garbage, 100, BudgetClass::kViewer, checkerboard, &kept), Target::For, &again);
    ASSERT_STREQ(Name(composited.end), "drawn");
    EXPECT_EQ(composited.work, 0u);
    ASSERT_STREQ(Name(RunPipeline(request(drawing, 100, BudgetClass::kViewer, checkerboard,
                                          nullptr), Target::For, &fresh).end), "drawn");
    EXPECT_EQ(again.rows, fresh.rows);
    EXPECT_NE(again.rows, first.rows);
    const RenderOutcome redrawn = RunPipeline(
        request(garbage, 80, BudgetClass::kViewer, checkerboard, &kept), Target::For, &resized);
    EXPECT_STREQ(Name(redrawn.end), "drawn");
    EXPECT_GT(redrawn.work, 0u);
    EXPECT_EQ(kept.pictureSize.width, 80);
  }
  const struct {
    const char* what;
    BudgetClass budgetClass;
    int32_t box;
  } unkept[] = {
      {"a thumbnail", BudgetClass::kThumbnail, 100},
      {"a viewer's picture above the limit", BudgetClass::kViewer,
       static_cast<int32_t>(std::sqrt(double(kKeptPictureBytes) / 4)) + 16},
  };
  for (const auto& c : unkept) {
    SCOPED_TRACE(c.what);
    KeptParse kept;
    Target first, again;
    ASSERT_STREQ(Name(RunPipeline(request(drawing, c.box, c.budgetClass, kWhiteBackdrop, &kept),
                                  Target::For, &first).end), "drawn");
    EXPECT_TRUE(kept.picture.empty());
    const RenderOutcome redrawn = RunPipeline(
        request(drawing, c.box, c.budgetClass, checkerboard, &kept), Target::For, &again);
    EXPECT_STREQ(Name(redrawn.end), "drawn");
    EXPECT_GT(redrawn.work, 0u);
  }
}

TEST(Pipeline, AParseIsKeptThoughTheRenderWasCancelled) {
  KeptParse kept;
  volatile int32_t cancel = 0;
  Target cancelled;
  cancelled.cancelOnAsk = &cancel;
  const std::string drawing = ManyRects();
  const RenderOutcome first =
      RunPipeline(Request(drawing, 100, BudgetClass::kViewer, &cancel, &kept), Target::For,
                  &cancelled);
  ASSERT_STREQ(Name(first.end), "cancelled");
  ASSERT_NE(kept.document, nullptr);
  // The next zoom step draws from the parse without the bytes.
  cancel = 0;
  Target fresh;
  const RenderOutcome drawn = RunPipeline(
      Request(std::string(), 100, BudgetClass::kViewer, &cancel, &kept), Target::For, &fresh);
  EXPECT_STREQ(Name(drawn.end), "drawn");
}

TEST(Pipeline, TheViewerMaySpendMoreWorkButNoMoreMemoryAndIsCancelledAlike) {
  // Work: the first member of a family a thumbnail refuses draws in a
  // viewer; one four times its size costs over four times that work, and the
  // viewer refuses it too.
  const ScalingFamily& dashes = FamilyNamed("tiny-dashes");
  const std::string heavier = dashes.make(FirstRefusedScale(dashes));
  const std::string heaviest = dashes.make(4 * FirstRefusedScale(dashes));
  // Memory: 150 nested layers of the raster's size; at 2000 x 1500 they need
  // more than either class may hold, at 400 x 300 far less.
  const std::string layered = LayeredQuadrants();
  static const int32_t kSet = 1;
  const struct {
    const char* what;
    const std::string* bytes;
    int32_t box;
    const volatile int32_t* cancel;
    const char* asThumbnail;
    const char* asViewer;
  } cases[] = {
      {"more work than a thumbnail may spend", &heavier, 256, nullptr, "over budget", "drawn"},
      {"more than four times that", &heaviest, 256, nullptr, "over budget", "over budget"},
      {"layers within the memory", &layered, 400, nullptr, "drawn", "drawn"},
      {"layers beyond the memory", &layered, 2000, nullptr, "over budget", "over budget"},
      {"a set cancel flag", &layered, 400, &kSet, "cancelled", "cancelled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Target asThumbnail, asViewer;
    EXPECT_STREQ(Name(RunPipeline(Request(*c.bytes, c.box, BudgetClass::kThumbnail, c.cancel),
                                  Target::For, &asThumbnail).end),
                 c.asThumbnail);
    EXPECT_STREQ(Name(RunPipeline(Request(*c.bytes, c.box, BudgetClass::kViewer, c.cancel),
                                  Target::For, &asViewer).end),
                 c.asViewer);
  }
}

}  // namespace
