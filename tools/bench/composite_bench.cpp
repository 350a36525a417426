// Compositing speed against the memory system: packing straight RGBA onto
// white into padded BGR rows, scalar, SSE2 and the form the plug-in runs,
// next to a plain memcpy of the same number of output bytes, all in one
// process so that the ratios hold whatever else the machine is doing. Buffers are allocated and touched once
// before any timing; the source is random, so neither form can profit from
// uniform areas.
//
//   composite_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "raster/composite.h"

namespace {

struct Buffers {
  int32_t width, height;
  size_t sourceStride, stride;
  std::vector<uint8_t> source, destination, copySource;
};

Buffers& BuffersFor(int32_t width, int32_t height) {
  static std::vector<Buffers*> all;
  for (Buffers* buffers : all) {
    if (buffers->width == width && buffers->height == height) return *buffers;
  }
  Buffers* buffers = new Buffers{width, height, static_cast<size_t>(width) * 4,
                                 BgrRowStride(width), {}, {}, {}};
  buffers->source.resize(buffers->sourceStride * height);
  std::mt19937 random(1);
  std::generate(buffers->source.begin(), buffers->source.end(),
                [&] { return static_cast<uint8_t>(random()); });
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
  Buffers& b = BuffersFor(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    std::memcpy(b.destination.data(), b.copySource.data(), b.destination.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.destination.size()));
}

template <void (*Composite)(const uint8_t*, size_t, int32_t, int32_t, uint8_t*, size_t,
                            const Backdrop&)>
void Compositing(benchmark::State& state) {
  Buffers& b = BuffersFor(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    Composite(b.source.data(), b.sourceStride, b.width, b.height, b.destination.data(), b.stride,
              kWhiteBackdrop);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.destination.size()));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({8192, 8192})->Args({1920, 1080})->Args({256, 256});  // the last one stays in cache
  benchmark->ArgNames({"w", "h"});
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark->ComputeStatistics("p90", Percentile90);
}

BENCHMARK(Memcpy)->Apply(Sizes);
BENCHMARK_TEMPLATE(Compositing, CompositePremultipliedScalar)->Name("CompositeScalar")->Apply(Sizes);
BENCHMARK_TEMPLATE(Compositing, CompositePremultipliedSse2)->Name("CompositeSse2")->Apply(Sizes);
// What the plug-in runs: AVX2 or SSSE3 where the processor has it, else SSE2.
BENCHMARK_TEMPLATE(Compositing, CompositePremultiplied)->Name("CompositeDispatched")->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
