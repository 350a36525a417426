// Inputs that crashed or stalled the library, natively through the
// pipeline: selectors nested past the parser's limit and chains of
// references measured for a layer, on a 1 MB stack (a thumbnail thread's);
// a dash loop that a float no longer advances; an allocation that fails
// inside plutovg (in a child process whose address space is capped); and
// the searches that are now charged by their length. Each ends drawn or
// refused.
#include <gtest/gtest.h>

#include <plutovg.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../common/svg_pieces.h"
#include "raster/pipeline.h"

namespace {

enum class Outcome { kRefused, kDrawn };

struct Render {
  Outcome outcome;
  uint32_t centre;  // the pixel at (50, 50) on white, 0xRRGGBB, when drawn
};

PipelineTarget Memory(void* context, FittedSize size) {
  auto& pixels = *static_cast<std::vector<uint8_t>*>(context);
  pixels.assign(4 * static_cast<size_t>(size.width) * static_cast<size_t>(size.height), 0);
  return {pixels.data(), pixels.data()};
}

// The 100 x 100 drawings through the shipped pipeline at their own size, as
// a thumbnail is budgeted; anything but a drawing counts as refused.
Render LoadAndDraw(const std::string& bytes) {
  std::vector<uint8_t> pixels;
  const PipelineRequest request = {bytes.data(), bytes.size(), 100,     100,
                                   kWhiteBackdrop, BudgetClass::kThumbnail, nullptr, nullptr};
  const RenderOutcome result = RunPipeline(request, Memory, &pixels);
  if (result.end != RenderEnd::kDrawn) return {Outcome::kRefused, 0};
  const uint8_t* pixel = &pixels[50 * BgrRowStride(result.size.width) + 50 * 3];
  return {Outcome::kDrawn, uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | pixel[0]};
}

// Runs work on a thread with a 1 MB stack and reports whether it finished.
bool FinishesOnOneMegabyteStack(const std::function<void()>& work) {
  struct Job {
    const std::function<void()>* work;
    bool finished;
  } job{&work, false};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 1 << 20);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void* argument) -> void* {
        auto* running = static_cast<Job*>(argument);
        (*running->work)();
        running->finished = true;
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) return false;
  pthread_join(thread, nullptr);
  return job.finished;
}

std::string NestedNot(int depth) { return Repeat(":not(", depth) + "rect" + Repeat(")", depth); }

// A blue square that the rule paints red when its selector is accepted.
std::string SquareWithRule(const std::string& selector) {
  return kOpen + "<style>rect{fill:blue}" + selector + "{fill:red}</style>" +
         "<rect width='100' height='100'/>" + kClose;
}

constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kBlue = 0x0000FFu;

TEST(LibraryFaults, NestedSelectorsAreLimitedOnAOneMegabyteStack) {
  // An even number of :not() selects the rectangle; past 32 levels the rule
  // is dropped. 3,000 levels in one selector overflowed the stack.
  const struct {
    int depth;
    uint32_t centre;
  } cases[] = {{2, kRed}, {32, kRed}, {34, kBlue}, {3000, kBlue},
               {100000, kBlue}};
  for (const auto& nesting : cases) {
    const std::string bytes = SquareWithRule(NestedNot(nesting.depth));
    Render render{Outcome::kRefused, 0};
    EXPECT_TRUE(FinishesOnOneMegabyteStack([&] { render = LoadAndDraw(bytes); }))
        << nesting.depth << " levels";
    EXPECT_EQ(render.outcome, Outcome::kDrawn) << nesting.depth << " levels";
    EXPECT_EQ(render.centre, nesting.centre) << nesting.depth << " levels";
  }
}

// A chain of length references, each element referring to the next by its
// own property (a clip path clipped by the next clip path), used by a
// half-transparent shape, whose layer is sized by measuring the chain.
std::string ReferenceChain(const std::string& element, const std::string& property,
                           const std::string& content, int length) {
  std::string body = "<defs>";
  for (int i = 0; i < length; ++i) {
    const std::string next = "url(#r" + std::to_string(i + 1) + ")";
    if (element == "marker") {
      body += "<marker id='r" + std::to_string(i) + "'><path d='M0 0L5 5' stroke='black' " +
              property + "='" + next + "'/></marker>";
    } else {
      body += "<" + element + " id='r" + std::to_string(i) + "' " + property + "='" + next + "'>" +
              content + "</" + element + ">";
    }
  }
  return kOpen + body + "</defs><path d='M0 0H100V100H0Z' stroke='black' opacity='0.5' " + property +
         "='url(#r0)'/>" + kClose;
}

TEST(LibraryFaults, ReferenceChainsMeasuredForALayerEndOnAOneMegabyteStack) {
  // Measuring the layer follows the chain without a render state; 20,000
  // links overflowed the stack. Past 512 the document is refused.
  const std::string square = "<rect width='100' height='100' fill='white'/>";
  const struct {
    const char* element;
    const char* property;
    int length;
    Outcome outcome;
  } cases[] = {
      {"clipPath", "clip-path", 10, Outcome::kDrawn},   {"clipPath", "clip-path", 20000, Outcome::kRefused},
      {"mask", "mask", 10, Outcome::kDrawn},            {"mask", "mask", 20000, Outcome::kRefused},
      {"marker", "marker-start", 10, Outcome::kDrawn}, {"marker", "marker-start", 20000, Outcome::kRefused},
  };
  for (const auto& chain : cases) {
    const std::string bytes = ReferenceChain(chain.element, chain.property, square, chain.length);
    Render render{Outcome::kDrawn, 0};
    EXPECT_TRUE(FinishesOnOneMegabyteStack([&] { render = LoadAndDraw(bytes); }))
        << chain.element << " x " << chain.length;
    EXPECT_EQ(render.outcome, chain.outcome) << chain.element << " x " << chain.length;
  }
}

TEST(LibraryFaults, SubstringSelectorsAreChargedByTheLengthsTheySearch) {
  // A class of a million letters searched for ten thousand of them and one
  // more: 10^10 comparisons, seconds of work for one selector test.
  const std::string search = "<style>[class*='" + std::string(10000, 'a') + "b']{fill:red}</style>";
  const std::string longClass = "<rect width='100' height='100' class='" + std::string(1 << 20, 'a') + "'/>";
  const std::string shortClass = "<rect width='100' height='100' class='x " + std::string(10000, 'a') + "b'/>";
  EXPECT_EQ(LoadAndDraw(kOpen + search + longClass + kClose).outcome, Outcome::kRefused);
  const Render matched = LoadAndDraw(kOpen + search + shortClass + kClose);
  EXPECT_EQ(matched.outcome, Outcome::kDrawn);
  EXPECT_EQ(matched.centre, kRed) << "a class as long as the substring is tested as before";
}

TEST(LibraryFaults, FontFamilyListsAreChargedForEveryTextThatLooksThemUp) {
  // 100,000 families looked up for each of 1,000 text elements.
  const auto texts = [](const std::string& families) {
    return kOpen + "<g font-family='" + families + "'>" + Repeat("<text y='50'>a</text>", 1000) +
           "</g>" + kClose;
  };
  EXPECT_EQ(LoadAndDraw(texts(Repeat("x,", 100000) + "serif")).outcome, Outcome::kRefused);
  EXPECT_EQ(LoadAndDraw(texts(Repeat("x,", 10) + "serif")).outcome, Outcome::kDrawn);
}

struct DashCount {
  long long ends;
  plutovg_point_t last;
};

void CountDashEnds(void* closure, plutovg_path_command_t, const plutovg_point_t* points, int npoints) {
  auto* count = static_cast<DashCount*>(closure);
  ++count->ends;
  count->last = points[npoints - 1];
}

TEST(LibraryFaults, DashesTooShortToMoveAFloatEndWithoutABudget) {
  // Along a segment of 1e30 a dash of 1 stops moving the distance after
  // about 2^24 dashes: the loop used to spin there until its index overflowed
  // and read before the dash array. No budget is current to stop it.
  ASSERT_EQ(dorpane_budget_current(), nullptr);
  plutovg_path_t* path = plutovg_path_create();
  plutovg_path_move_to(path, 0, 0);
  plutovg_path_line_to(path, 1e30f, 0);
  const struct {
    float offset;
    float dashes[3];
    int count;
  } cases[] = {{0, {1, 1}, 2}, {0.5f, {1, 2, 3}, 3}, {1e30f, {1, 1}, 2}};
  for (const auto& dash : cases) {
    DashCount count{0, {0, 0}};
    plutovg_path_traverse_dashed(path, dash.offset, dash.dashes, dash.count, CountDashEnds, &count);
    EXPECT_GT(count.ends, 1000) << "dashes of " << dash.dashes[0];
    EXPECT_LT(count.ends, 1LL << 26) << "dashes of " << dash.dashes[0];
  }
  plutovg_path_destroy(path);
}

TEST(LibraryFaults, DashesEndDrawnOrRefusedWithinTheBudget) {
  const struct {
    const char* name;
    std::string attributes;
    Outcome outcome;
  } cases[] = {
      {"dash lost in a float", "d='M0 50L1e30 50' stroke-dasharray='1'", Outcome::kRefused},
      {"huge offset", "d='M0 50H100' stroke-dasharray='1 1e-30 2' stroke-dashoffset='1e38'",
       Outcome::kDrawn},
      {"infinite dash", "d='M0 50H100' stroke-dasharray='1 3e38in' stroke-dashoffset='1e30'",
       Outcome::kDrawn},
      {"zero dashes", "d='M0 50H100' stroke-dasharray='0 0 0 5' stroke-linecap='round'",
       Outcome::kDrawn},
  };
  for (const auto& dash : cases) {
    const std::string bytes =
        kOpen + "<path stroke='black' stroke-width='4' " + dash.attributes + "/>" + kClose;
    EXPECT_EQ(LoadAndDraw(bytes).outcome, dash.outcome) << dash.name;
  }
}

// Virtual memory of this process now, from /proc.
long long AddressSpaceBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoll(line.substr(7)) * 1024;
  }
  return 0;
}

// In a child process whose address space may grow by at most headroom
// bytes, loads and draws; the child's exit says how it ended (a crash
// shows as a signal).
enum class ChildEnd { kDrawn, kRefused, kCrashed };

ChildEnd DrawInCappedChild(const std::string& bytes, long long headroom) {
  const pid_t child = fork();
  if (child == 0) {
    const rlim_t cap = static_cast<rlim_t>(AddressSpaceBytes() + headroom);
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    _exit(LoadAndDraw(bytes).outcome == Outcome::kDrawn ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return ChildEnd::kCrashed;
  return WEXITSTATUS(status) == 0 ? ChildEnd::kDrawn : ChildEnd::kRefused;
}

TEST(LibraryFaults, AnAllocationFailingInsidePlutovgRefusesTheDrawing) {
  // Eight million points: the text takes 32 MB twice (ours and the
  // library's), the parsed path grows to 128 MB by doubling inside plutovg.
  const std::string bytes =
      kOpen + "<path fill='black' d='M0 0" + Repeat(" 1 1", 8 << 20) + "'/>" + kClose;
  EXPECT_EQ(DrawInCappedChild(bytes, 2048LL << 20), ChildEnd::kDrawn) << "room enough";
  EXPECT_EQ(DrawInCappedChild(bytes, 160LL << 20), ChildEnd::kRefused) << "short of memory";
}

}  // namespace
