// The one pass from the library's premultiplied pixels to padded BGR rows,
// each form, against a plain memcpy of the same number of output bytes, all
// in one process so that the ratios hold whatever else the machine is doing.
// Two sources: random pixels (every block takes the full arithmetic, the
// worst case) and a drawing rendered by lunasvg at the full size (large
// opaque and transparent areas, soft edges and gradients, as in use).
// Buffers are allocated and touched once before any timing.
//
//   composite_bench DRAWING.svg --benchmark_repetitions=15
//   --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <lunasvg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "raster/composite.h"

namespace {

const char* gDrawing = nullptr;

enum Source { kRandom, kDrawing };

struct Buffers {
  int32_t width, height;
  Source source;
  size_t sourceStride, stride;
  std::vector<uint8_t> pixels, destination, copySource;
};

void FillFromDrawing(Buffers& buffers) {
  auto document = lunasvg::Document::loadFromFile(gDrawing);
  if (!document) return;
  lunasvg::Bitmap bitmap(buffers.pixels.data(), buffers.width, buffers.height,
                         static_cast<int>(buffers.sourceStride));
  document->render(bitmap, lunasvg::Matrix(buffers.width / document->width(), 0, 0,
                                           buffers.height / document->height(), 0, 0));
}

Buffers& BuffersFor(const benchmark::State& state) {
  static std::vector<Buffers*> all;
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  const auto source = static_cast<Source>(state.range(2));
  for (Buffers* buffers : all) {
    if (buffers->width == width && buffers->height == height && buffers->source == source) {
      return *buffers;
    }
  }
  Buffers* buffers = new Buffers{
      width, height, source, static_cast<size_t>(width) * 4, BgrRowStride(width), {}, {}, {}};
  buffers->pixels.assign(buffers->sourceStride * height, 0);
  if (source == kDrawing) {
    FillFromDrawing(*buffers);
  } else {
    std::mt19937 random(1);
    std::generate(buffers->pixels.begin(), buffers->pixels.end(),
                  [&] { return static_cast<uint8_t>(random()); });
  }
  buffers->destination.assign(buffers->stride * height, 0);
  buffers->copySource.assign(buffers->stride * height, 1);
  all.push_back(buffers);
  return *buffers;
}

double Percentile90(const std::vector<double>& values) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  return sorted[(sorted.size() * 9 + 9) / 10 - 1];
}

void Memcpy(benchmark::State& state) {
  Buffers& b = BuffersFor(state);
  for (auto _ : state) {
    std::memcpy(b.destination.data(), b.copySource.data(), b.destination.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.destination.size()));
}

using Form = void (*)(const uint8_t*, size_t, int32_t, int32_t, uint8_t*, size_t, const Backdrop&);

// The viewer's checkerboard, to show what the backdrop's greys cost.
constexpr Backdrop kCheckerboard = {255, 204, 8};

void Compositing(benchmark::State& state, Form composite, const Backdrop* backdrop) {
  Buffers& b = BuffersFor(state);
  for (auto _ : state) {
    composite(b.pixels.data(), b.sourceStride, b.width, b.height, b.destination.data(), b.stride,
              *backdrop);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.destination.size()));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (int64_t source : {kRandom, kDrawing}) {
    benchmark->Args({8192, 8192, source})->Args({1920, 1080, source});
  }
  benchmark->ArgNames({"w", "h", "drawing"});
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark->ComputeStatistics("p90", Percentile90);
}

void Register() {
  benchmark::RegisterBenchmark("Memcpy", Memcpy)->Apply(Sizes);
  struct Named {
    const char* name;
    Form form;
    bool runs;
  };
  const Named forms[] = {{"CompositeScalar", CompositePremultipliedScalar, true},
                         {"CompositeSse2", CompositePremultipliedSse2, true},
                         {"CompositeSsse3", CompositePremultipliedSsse3, HasSsse3()},
                         {"CompositeAvx2", CompositePremultipliedAvx2, HasAvx2()},
                         {"CompositeDispatched", CompositePremultiplied, true}};
  for (const Named& form : forms) {
    if (!form.runs) continue;
    benchmark::RegisterBenchmark(form.name, Compositing, form.form, &kWhiteBackdrop)->Apply(Sizes);
  }
  benchmark::RegisterBenchmark("CompositeDispatchedCheckerboard", Compositing,
                               CompositePremultiplied, &kCheckerboard)
      ->Apply(Sizes);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: composite_bench DRAWING.svg [benchmark options]\n");
    return 2;
  }
  gDrawing = argv[1];
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
