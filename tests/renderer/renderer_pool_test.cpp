// The renderer pool through the renderer program's test build (built beside
// this test program, with the fault hooks of renderer/test_hooks.h): what
// it draws, and how the host fares when a renderer crashes, hangs, is
// suspended or killed, or passes its memory cap.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../common/hostile_files.h"
#include "../common/scaling_families.h"
#include "raster/pipeline.h"
#include "render_client/renderer_pool.h"
#include "renderer/renderer_protocol.h"
#include "renderer_processes.h"

namespace {

std::string Drawing(const char* body, int width = 100, int height = 50) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) +
         "' height='" + std::to_string(height) + "'>" + body + "</svg>";
}

std::string Filled(const char* colour) {
  return Drawing((std::string("<rect width='100%' height='100%' fill='") + colour + "'/>").c_str());
}

// A file's bytes in a pagefile-backed section, as the plug-in holds them.
struct SectionBytes {
  FileBytes bytes = {};
  explicit SectionBytes(const std::string& text) {
    static std::atomic<uint64_t> nextId{1};
    bytes.section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                       static_cast<DWORD>(text.size()), nullptr);
    void* view = MapViewOfFile(bytes.section, FILE_MAP_WRITE, 0, 0, 0);
    std::memcpy(view, text.data(), text.size());
    bytes.data = static_cast<const char*>(view);
    bytes.length = text.size();
    bytes.id = nextId++;
  }
  ~SectionBytes() {
    UnmapViewOfFile(bytes.data);
    CloseHandle(bytes.section);
  }
};

struct Rendered {
  bool served;  // false: no renderer could run
  RenderResult result;
};

// One render of text through the pool, in a document of its own.
Rendered RenderThroughPool(const std::string& text, int32_t width, int32_t height,
                           volatile int32_t* cancel = nullptr,
                           Backdrop backdrop = kWhiteBackdrop) {
  const SectionBytes bytes(text);
  volatile int32_t notCancelled = 0;
  const RenderJob job = {&bytes.bytes, width, height, backdrop, BudgetClass::kThumbnail,
                         cancel ? cancel : &notCancelled, nullptr, nullptr};
  JobState state;
  state.renderer = nullptr;
  Rendered rendered = {};
  rendered.result = RenderWithRenderer(job, state);
  rendered.served = !NoRendererRan(rendered.result.outcome.end);
  ReleaseRendererLease(state.renderer);
  return rendered;
}

// The pixels of each row, without the padding up to the stride (which
// nobody writes).
std::vector<uint8_t> PixelsOf(const uint8_t* rows, FittedSize size) {
  std::vector<uint8_t> pixels;
  for (int32_t y = 0; y < size.height; ++y) {
    const uint8_t* row = rows + BgrRowStride(size.width) * y;
    pixels.insert(pixels.end(), row, row + 3 * size.width);
  }
  return pixels;
}

std::vector<uint8_t> PixelsOf(HBITMAP bitmap, FittedSize size) {
  DIBSECTION section = {};
  if (GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) || !section.dsBm.bmBits) {
    return {};
  }
  return PixelsOf(static_cast<const uint8_t*>(section.dsBm.bmBits), size);
}

// The same render in this process, through the same pipeline.
std::vector<uint8_t> PixelsInProcess(const std::string& text, int32_t width, int32_t height,
                                   Backdrop backdrop, FittedSize& size) {
  struct Memory {
    std::vector<uint8_t> premultiplied;
    std::vector<uint8_t> rows;
  } memory;
  const PipelineRequest request = {text.data(), text.size(), width, height, backdrop,
                                   BudgetClass::kThumbnail, nullptr, nullptr};
  const RenderOutcome result = RunPipeline(
      request,
      [](void* context, FittedSize fitted) {
        auto* target = static_cast<Memory*>(context);
        target->premultiplied.assign(4 * size_t(fitted.width) * fitted.height, 0);
        target->rows.assign(BgrRowStride(fitted.width) * fitted.height, 0);
        return PipelineTarget{target->premultiplied.data(), target->rows.data()};
      },
      &memory);
  size = result.size;
  return result.end == RenderEnd::kDrawn ? PixelsOf(memory.rows.data(), size)
                                                : std::vector<uint8_t>();
}

// The pixel at x, y as 0xRRGGBB.
uint32_t PixelAt(HBITMAP bitmap, FittedSize size, int x, int y) {
  const std::vector<uint8_t> pixels = PixelsOf(bitmap, size);
  if (pixels.empty()) return 0xFFFFFFFF;
  const uint8_t* pixel = pixels.data() + 3 * (size_t(size.width) * y + x);
  return pixel[2] << 16 | pixel[1] << 8 | pixel[0];
}

bool DrawsBlue() {
  const Rendered rendered = RenderThroughPool(Filled("#0000ff"), 40, 40);
  const bool blue = rendered.served && rendered.result.outcome.end == RenderEnd::kDrawn &&
                    PixelAt(rendered.result.bitmap, rendered.result.outcome.size, 5, 5) == 0x0000FF;
  if (rendered.result.bitmap) DeleteObject(rendered.result.bitmap);
  return blue;
}

// Larger than the window documents travel in: handed over as a section of
// their own.
std::string LargerThanTheWindow(const char* body) {
  return Drawing((std::string("<!--") + std::string(kBytesWindowBytes + 4096, 'x') + "-->" + body).c_str());
}

const char kCrash[] = "<!--renderer-test:crash--><rect width='10' height='10'/>";
const char kHang[] = "<!--renderer-test:hang--><rect width='10' height='10'/>";

TEST(RendererPoolTest, DrawsTheRowsThisProcessDraws) {
  struct Case {
    std::string text;
    int32_t width, height;
    Backdrop backdrop;
  } cases[] = {
      {Filled("#0000ff"), 40, 40, kWhiteBackdrop},
      {Drawing("<circle cx='50' cy='25' r='20' fill='red' fill-opacity='0.5'/>"), 333, 77,
       kWhiteBackdrop},
      {Drawing("<rect x='10' y='5' width='30' height='30' fill='green' opacity='0.3'/>"), 257, 129,
       {200, 90, 8}},
      {Drawing("<path d='M0 0L100 50' stroke='black'/>", 3000, 2000), 1920, 1200, kWhiteBackdrop},
      // The renderer keeps the memory it draws into: an opaque drawing, then
      // a translucent one that fits into the same memory, must not show it.
      {Filled("#00ff00"), 300, 300, kWhiteBackdrop},
      {Drawing("<circle cx='50' cy='25' r='24' fill='blue' fill-opacity='0.4'/>"), 200, 100,
       kWhiteBackdrop},
      // Too large to keep: drawn in the section itself.
      {Drawing("<circle cx='50' cy='25' r='24' fill='blue' fill-opacity='0.4'/>"), 5000, 2500,
       kWhiteBackdrop},
      // The same box again and again, as thumbnails come: the second and
      // third get the section made while the one before drew.
      {Filled("#ff00ff"), 64, 64, kWhiteBackdrop},
      {Drawing("<circle cx='50' cy='25' r='24' fill='red' fill-opacity='0.4'/>"), 64, 64,
       kWhiteBackdrop},
      {Drawing("<rect width='50' height='50' fill='teal'/>"), 64, 64, {30, 60, 4}},
      {LargerThanTheWindow("<circle cx='50' cy='25' r='20' fill='orange'/>"), 120, 60,
       kWhiteBackdrop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FittedSize expectedSize = {};
    const std::vector<uint8_t> expected =
        PixelsInProcess(c.text, c.width, c.height, c.backdrop, expectedSize);
    ASSERT_FALSE(expected.empty());
    const Rendered rendered = RenderThroughPool(c.text, c.width, c.height, nullptr, c.backdrop);
    ASSERT_TRUE(rendered.served) << "no renderer could run";
    ASSERT_EQ(rendered.result.outcome.end, RenderEnd::kDrawn);
    EXPECT_EQ(rendered.result.outcome.size.width, expectedSize.width);
    EXPECT_EQ(rendered.result.outcome.size.height, expectedSize.height);
    EXPECT_TRUE(PixelsOf(rendered.result.bitmap, rendered.result.outcome.size) == expected)
        << "the renderer's pixels differ from this process's";
    DeleteObject(rendered.result.bitmap);
  }
  EXPECT_FALSE(RendererProcessIds().empty()) << "the renderers should stay for later requests";
}

TEST(RendererPoolTest, ReportsWhatTheRendererCouldNotDraw) {
  const struct {
    std::string text;
    int32_t width, height;
    RenderEnd status;
  } cases[] = {
      {"not a drawing", 50, 50, RenderEnd::kNotADrawing},
      {Drawing("<rect width='10' height='10'/>", 1000, 1), 100, 100, RenderEnd::kEmptyFit},
      {Filled("red"), 0, 50, RenderEnd::kEmptyFit},
      {Filled("red"), -20, -20, RenderEnd::kEmptyFit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Rendered rendered = RenderThroughPool(c.text, c.width, c.height);
    ASSERT_TRUE(rendered.served);
    EXPECT_EQ(rendered.result.outcome.end, c.status);
    EXPECT_EQ(rendered.result.bitmap, nullptr);
  }
  EXPECT_TRUE(DrawsBlue());
}

// The stages a job through the pool reached, in order, as it told them.
struct HeardStages {
  std::vector<JobStage> stages;
  static void Reached(void* context, JobStage stage) {
    static_cast<HeardStages*>(context)->stages.push_back(stage);
  }
};

// The renderer says that the document has parsed into a drawing while it
// draws: a slow drawing's job hears that before its answer, and one that is
// no drawing (answered at once, after its parse failed) never does.
TEST(RendererPoolTest, AJobHearsThatItsDocumentParsedBeforeItIsDrawn) {
  const struct {
    const char* what;
    std::string text;
    RenderEnd status;
    std::vector<JobStage> heard;
  } cases[] = {
      // Masks that fan out 16 levels deep: many times the client's polling
      // period to draw.
      {"slow drawing", FamilyNamed("mask-fanout").make(4), RenderEnd::kDrawn,
       {JobStage::kParsing, JobStage::kParsed}},
      {"not a drawing", "PK\3\4 an archive", RenderEnd::kNotADrawing, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SectionBytes bytes(c.text);
    volatile int32_t notCancelled = 0;
    HeardStages heard;
    const RenderJob job = {&bytes.bytes, 256, 256, kWhiteBackdrop, BudgetClass::kThumbnail,
                           &notCancelled, HeardStages::Reached, &heard};
    JobState state;
    state.renderer = nullptr;
    const RenderResult result = RenderWithRenderer(job, state);
    ReleaseRendererLease(state.renderer);
    EXPECT_EQ(result.outcome.end, c.status);
    if (result.bitmap) DeleteObject(result.bitmap);
    if (c.heard.empty()) {
      EXPECT_EQ(std::count(heard.stages.begin(), heard.stages.end(), JobStage::kParsed), 0);
    } else {
      EXPECT_EQ(heard.stages, c.heard);
    }
  }
}

// A renderer taken over by one file must not draw every later file: after
// its share of documents it is replaced, and the next document still
// draws, on another process.
TEST(RendererPoolTest, ARendererIsReplacedAfterItsShareOfDocuments) {
  ASSERT_TRUE(DrawsBlue());
  const std::vector<DWORD> first = RendererProcessIds();
  ASSERT_EQ(first.size(), 1u) << "one thread's requests share one renderer";
  bool replaced = false;
  for (int document = 0; document < 70 && !replaced; ++document) {
    ASSERT_TRUE(DrawsBlue()) << document;
    replaced = RendererProcessIds() != first;
  }
  EXPECT_TRUE(replaced) << "the same renderer drew 70 documents";
  EXPECT_TRUE(DrawsBlue());
}

// Each opacity group is a layer of the whole raster, all alive at once: at
// 2000 x 1000 pixels, 8 MB each.
std::string NestedLayers(int levels) {
  std::string body;
  for (int i = 0; i < levels; ++i) body += "<g opacity='0.9'>";
  body += "<rect width='100' height='50' fill='blue'/>";
  for (int i = 0; i < levels; ++i) body += "</g>";
  return Drawing(body.c_str());
}

// A renderer sleeps on its event once it has waited a while for the next
// request, and the client once a render takes a while: requests after such
// pauses, and a render long enough, are still answered.
TEST(RendererPoolTest, RequestsAfterEitherSideSleptAreAnswered) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_TRUE(DrawsBlue());
    Sleep(100);
  }
  const Rendered slow = RenderThroughPool(NestedLayers(8), 2000, 2000);
  EXPECT_EQ(slow.result.outcome.end, RenderEnd::kDrawn);
  if (slow.result.bitmap) DeleteObject(slow.result.bitmap);
  EXPECT_TRUE(DrawsBlue());
}

// The document's bytes reach the renderer for reading only, in the window
// and in a section of their own alike: the renderer ends itself if it can
// map them for writing.
TEST(RendererPoolTest, TheRendererCannotWriteTheDocumentsBytes) {
  const char kWrite[] = "<!--renderer-test:map-bytes-writable--><rect width='10' height='10'/>";
  for (const std::string& text : {Drawing(kWrite), LargerThanTheWindow(kWrite)}) {
    SCOPED_TRACE(text.size());
    const Rendered rendered = RenderThroughPool(text, 50, 50);
    ASSERT_TRUE(rendered.served);
    EXPECT_EQ(rendered.result.outcome.end, RenderEnd::kDrawn);
    if (rendered.result.bitmap) DeleteObject(rendered.result.bitmap);
  }
}

TEST(RendererPoolTest, AFileThatCrashesTheRendererIsRefusedAndTheNextDraws) {
  const std::string crasher = Drawing(kCrash);
  const Rendered first = RenderThroughPool(crasher, 50, 50);
  ASSERT_TRUE(first.served);
  EXPECT_EQ(first.result.outcome.end, RenderEnd::kRendererEnded);
  EXPECT_EQ(first.result.bitmap, nullptr);
  EXPECT_TRUE(DrawsBlue()) << "no renderer replaced the one that crashed";
  // Refused without a renderer: none is started, none ends.
  const std::vector<DWORD> before = RendererProcessIds();
  const Rendered again = RenderThroughPool(crasher, 50, 50);
  EXPECT_EQ(again.result.outcome.end, RenderEnd::kRefused);
  EXPECT_EQ(RendererProcessIds(), before);
  EXPECT_TRUE(DrawsBlue());
}

// An answer with an ending no render has is the renderer lying: the render
// fails as if that renderer had ended, and the renderer is replaced
// (whatever made it lie may have taken it over), yet the file is not
// refused: a lie proves nothing about which file took the renderer over.
TEST(RendererPoolTest, ARendererThatLiesAboutTheEndingIsReplacedWithoutBlame) {
  ASSERT_TRUE(DrawsBlue());
  const std::vector<DWORD> before = RendererProcessIds();
  ASSERT_EQ(before.size(), 1u);
  const std::string liar = Drawing("<!--renderer-test:lie--><rect width='10' height='10'/>");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const Rendered rendered = RenderThroughPool(liar, 50, 50);
    ASSERT_TRUE(rendered.served);
    EXPECT_EQ(rendered.result.outcome.end, RenderEnd::kRendererEnded) << "not refused";
    EXPECT_EQ(rendered.result.bitmap, nullptr);
  }
  for (DWORD id : RendererProcessIds()) {
    EXPECT_EQ(std::count(before.begin(), before.end(), id), 0) << "the liar was used again";
  }
  EXPECT_TRUE(DrawsBlue());
}

// A zoom step draws the parse its renderer holds: the document's bytes go
// to the renderer only once (a test renderer that is sent them again while
// it holds their parse ends itself), in the bytes window and in a section
// of their own.
TEST(RendererPoolTest, ADocumentsBytesGoToItsRendererOnlyOnce) {
  const char kOnce[] =
      "<!--renderer-test:bytes-once--><rect width='100%' height='100%' fill='#00ff00'/>";
  for (const std::string& text : {Drawing(kOnce), LargerThanTheWindow(kOnce)}) {
    SCOPED_TRACE(text.size());
    const SectionBytes bytes(text);
    volatile int32_t notCancelled = 0;
    JobState state;
    state.renderer = nullptr;
    for (int32_t box : {40, 60, 40}) {
      const RenderJob job = {&bytes.bytes, box,           box,    kWhiteBackdrop,
                             BudgetClass::kViewer, &notCancelled, nullptr, nullptr};
      const RenderResult result = RenderWithRenderer(job, state);
      EXPECT_EQ(result.outcome.end, RenderEnd::kDrawn) << box;
      EXPECT_EQ(PixelAt(result.bitmap, result.outcome.size, 2, 2), 0x00FF00u) << box;
      if (result.bitmap) DeleteObject(result.bitmap);
    }
    ReleaseRendererLease(state.renderer);
  }
  EXPECT_TRUE(DrawsBlue());
}

// One thumbnail on the caller's thread, as the plug-in's export draws it.
RenderResult ThumbnailHere(const std::string& text, int32_t box, uint32_t milliseconds = 600000) {
  const SectionBytes bytes(text);
  volatile int32_t cancel = 0;
  const RenderJob job = {&bytes.bytes, box,     box,    kWhiteBackdrop, BudgetClass::kThumbnail,
                         &cancel,      nullptr, nullptr};
  return RenderOnThisThread(job, milliseconds);
}

// Thumbnails drawn on the caller's thread share the pixel section their
// renderer keeps, yet each bitmap is the caller's own: every one taken
// keeps its pixels while later ones, of the same size, a larger and a
// smaller one, are drawn into that section.
TEST(RendererPoolTest, ThumbnailsOnTheCallersThreadKeepTheirPixels) {
  const struct {
    const char* colour;
    uint32_t rgb;
    int32_t box;
  } cases[] = {
      {"#ff0000", 0xFF0000, 64}, {"#00ff00", 0x00FF00, 64}, {"#0000ff", 0x0000FF, 200},
      {"#ffff00", 0xFFFF00, 32}, {"#00ffff", 0x00FFFF, 64},
  };
  std::vector<RenderResult> taken;
  for (const auto& c : cases) {
    const std::string square =
        "<rect width='100%' height='100%' fill='" + std::string(c.colour) + "'/>";
    taken.push_back(ThumbnailHere(Drawing(square.c_str(), 100, 100), c.box));
    ASSERT_EQ(taken.back().outcome.end, RenderEnd::kDrawn) << c.colour;
  }
  for (size_t i = 0; i < taken.size(); ++i) {
    SCOPED_TRACE(cases[i].colour);
    const FittedSize size = taken[i].outcome.size;
    EXPECT_EQ(size.width, cases[i].box);
    const std::vector<uint8_t> pixels = PixelsOf(taken[i].bitmap, size);
    ASSERT_EQ(pixels.size(), 3 * size_t(size.width) * size.height);
    size_t wrong = 0;
    for (size_t p = 0; p < pixels.size(); p += 3) {
      const uint32_t rgb = pixels[p + 2] << 16 | pixels[p + 1] << 8 | pixels[p];
      if (rgb != cases[i].rgb) wrong += 1;
    }
    EXPECT_EQ(wrong, 0u) << "pixels of an earlier thumbnail changed";
    DeleteObject(taken[i].bitmap);
  }
}

// A job whose caller cancels it as soon as a renderer has taken it (a start
// that the caller cancels ends before any renderer sees the file).
struct CancelWhenTaken {
  volatile int32_t cancel = 0;
  static void Reached(void* context, JobStage stage) {
    if (stage == JobStage::kParsing) static_cast<CancelWhenTaken*>(context)->cancel = 1;
  }
};

// Work that cannot be cancelled is the file's own: once it has missed its
// cancel on a renderer that drew nothing else, it is refused (it comes back
// over budget, without a renderer). On a renderer that had drawn other
// files first it is not, since that renderer's state is theirs too.
TEST(RendererPoolTest, AFileThatMissesItsCancelOnAFreshRendererIsRefused) {
  ASSERT_TRUE(DrawsBlue());  // the first round's renderer has drawn another file
  const std::string hanger = Drawing((std::string(kHang) + "<!--missed cancel-->").c_str());
  std::vector<RenderEnd> statuses;
  for (int round = 0; round < 3; ++round) {
    const SectionBytes bytes(hanger);
    CancelWhenTaken caller;
    const RenderJob job = {&bytes.bytes, 50, 50, kWhiteBackdrop, BudgetClass::kThumbnail,
                           &caller.cancel, CancelWhenTaken::Reached, &caller};
    JobState state;
    state.renderer = nullptr;
    const RenderResult result = RenderWithRenderer(job, state);
    ReleaseRendererLease(state.renderer);
    ASSERT_FALSE(NoRendererRan(result.outcome.end));
    statuses.push_back(result.outcome.end);
  }
  EXPECT_EQ(statuses.front(), RenderEnd::kCancelled);
  EXPECT_EQ(statuses.back(), RenderEnd::kRefused) << "never refused";
  EXPECT_TRUE(DrawsBlue());
}

TEST(RendererPoolTest, ASuspendedRendererIsReplaced) {
  ASSERT_TRUE(DrawsBlue());
  ASSERT_GT(SuspendRenderers(), 0);
  const std::vector<DWORD> suspended = RendererProcessIds();
  volatile int32_t cancel = 1;
  const Rendered rendered = RenderThroughPool(Filled("#00ff00"), 50, 50, &cancel);
  ASSERT_TRUE(rendered.served);
  EXPECT_EQ(rendered.result.outcome.end, RenderEnd::kCancelled);
  EXPECT_TRUE(DrawsBlue());
  for (DWORD id : RendererProcessIds()) {
    EXPECT_EQ(std::count(suspended.begin(), suspended.end(), id), 0)
        << "a suspended renderer was used again";
  }
  KillRenderers();  // the other suspended ones
  EXPECT_TRUE(DrawsBlue());
}

// Found dead by the next request, which it never took: that file is not to
// blame, and a fresh renderer draws it.
TEST(RendererPoolTest, ARendererEndedWhileIdleIsReplacedWithoutBlame) {
  const std::string text = Filled("#123456");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(DrawsBlue());
    ASSERT_GT(KillRenderers(), 0);
    const Rendered rendered = RenderThroughPool(text, 20, 20);
    ASSERT_TRUE(rendered.served);
    EXPECT_EQ(rendered.result.outcome.end, RenderEnd::kDrawn);
    EXPECT_EQ(PixelAt(rendered.result.bitmap, rendered.result.outcome.size, 2, 2), 0x123456u);
    if (rendered.result.bitmap) DeleteObject(rendered.result.bitmap);
  }
}

TEST(RendererPoolTest, ARendererKilledDuringARequestIsReplaced) {
  ASSERT_TRUE(DrawsBlue());
  Rendered rendered = {};
  std::atomic<bool> finished{false};
  std::thread request([&] {
    rendered = RenderThroughPool(Drawing((std::string(kHang) + "<!--killed-->").c_str()), 50, 50);
    finished = true;
  });
  // Only an ended renderer lets the request finish: the hang never answers
  // and nothing cancels it.
  int killed = 0;
  while (!finished) {
    killed += KillRenderers();
    Sleep(20);
  }
  request.join();
  EXPECT_GT(killed, 0);
  ASSERT_TRUE(rendered.served);
  EXPECT_EQ(rendered.result.outcome.end, RenderEnd::kRendererEnded);
  EXPECT_EQ(rendered.result.bitmap, nullptr);
  EXPECT_TRUE(DrawsBlue());
}

TEST(RendererPoolTest, ARendererPastItsMemoryCapIsReplaced) {
  ASSERT_TRUE(DrawsBlue());
  const std::string layers = NestedLayers(24);
  ASSERT_TRUE(SetEnvironmentVariableA("DORPANE_RENDERER_MEMORY_CAP_MB", "100"));
  const Rendered rendered = RenderThroughPool(layers, 2000, 2000);
  SetEnvironmentVariableA("DORPANE_RENDERER_MEMORY_CAP_MB", nullptr);
  ASSERT_TRUE(rendered.served);
  EXPECT_NE(rendered.result.outcome.end, RenderEnd::kDrawn);
  EXPECT_EQ(rendered.result.bitmap, nullptr);
  EXPECT_TRUE(DrawsBlue());
  // Under the default cap such a drawing is a file like any other (the same
  // one is refused now).
  const Rendered uncapped = RenderThroughPool(NestedLayers(23), 2000, 2000);
  EXPECT_EQ(uncapped.result.outcome.end, RenderEnd::kDrawn);
  if (uncapped.result.bitmap) DeleteObject(uncapped.result.bitmap);
}

// Only on 64-bit: the 32-bit run is Wine under qemu-i386, which crashes a
// process whose three or four threads call into Wine at once (four threads
// making DIB sections, or three waiting on events, with no plug-in code).
#ifdef _WIN64
TEST(RendererPoolTest, FourThreadsAtOnceEachGetTheirOwnDrawing) {
  std::vector<HostileFile> spenders;
  for (const HostileFile& file : HostileFiles()) {
    if (!file.shown && spenders.size() < 2) spenders.push_back(file);
  }
  ASSERT_EQ(spenders.size(), 2u);
  const struct {
    const char* colour;
    uint32_t rgb;
  } colours[] = {{"#ff0000", 0xFF0000}, {"#00ff00", 0x00FF00}, {"#0000ff", 0x0000FF},
                 {"#ffff00", 0xFFFF00}};
  std::atomic<int> wrong{0};
  std::atomic<int> drawn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        const Rendered rendered = RenderThroughPool(Filled(colours[t].colour), 30 + t, 30);
        const bool right = rendered.result.outcome.end == RenderEnd::kDrawn &&
                           PixelAt(rendered.result.bitmap, rendered.result.outcome.size, 3, 3) ==
                               colours[t].rgb;
        if (rendered.result.bitmap) DeleteObject(rendered.result.bitmap);
        (right ? drawn : wrong) += 1;
        const Rendered spent = RenderThroughPool(spenders[(t + round) % 2].bytes, 64, 64);
        if (spent.result.outcome.end == RenderEnd::kDrawn) wrong += 1;
        if (spent.result.bitmap) DeleteObject(spent.result.bitmap);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(drawn, 12);
  EXPECT_LE(RendererProcessIds().size(), size_t(kRenderers));
}
#endif

// A thumbnail whose caller's wait ends first comes back cancelled; its
// watch goes on elsewhere, and a file that missed its cancel on a renderer
// fresh for it is refused there: a later thumbnail of it is refused
// without a render, and benign files still draw.
TEST(RendererPoolTest, AThumbnailPastItsCallersWaitIsCancelledAndAHangStillRefused) {
  ASSERT_TRUE(DrawsBlue());
  const std::string hanger = Drawing((std::string(kHang) + "<!--abandoned-->").c_str());
  RenderEnd end = RenderEnd::kDrawn;
  for (int round = 0; round < 40 && end != RenderEnd::kRefused; ++round) {
    const RenderResult result = ThumbnailHere(hanger, 50, 200);
    end = result.outcome.end;
    EXPECT_EQ(result.bitmap, nullptr);
    if (end != RenderEnd::kRefused) {
      EXPECT_EQ(end, RenderEnd::kCancelled);
      Sleep(100);
    }
  }
  EXPECT_EQ(end, RenderEnd::kRefused);
  EXPECT_TRUE(DrawsBlue());
}

// A renderer that ended with a request is replaced ahead: a new one starts
// with no request waiting for it, so the next benign file need not wait
// for a start.
TEST(RendererPoolTest, ARendererThatEndedWithARequestIsReplacedAhead) {
  ASSERT_TRUE(DrawsBlue());
  const std::vector<DWORD> before = RendererProcessIds();
  const Rendered crashed =
      RenderThroughPool(Drawing((std::string(kCrash) + "<!--replaced ahead-->").c_str()), 50, 50);
  ASSERT_TRUE(crashed.served);
  ASSERT_EQ(crashed.result.outcome.end, RenderEnd::kRendererEnded);
  bool replaced = false;
  for (int look = 0; look < 600 && !replaced; ++look) {
    for (DWORD id : RendererProcessIds()) {
      if (std::count(before.begin(), before.end(), id) == 0) replaced = true;
    }
    if (!replaced) Sleep(100);
  }
  EXPECT_TRUE(replaced) << "no renderer was started ahead";
  EXPECT_TRUE(DrawsBlue());
}

}  // namespace
