// libFuzzer target for the shipped pipeline: decode, parse, draw and the
// compositing pass, in place as large renders run. Each input is drawn as a
// thumbnail would be (small, the thumbnail's budget, nothing kept) and as a
// viewer draws it (the viewer's budget, its parse kept): a first picture,
// then a zoom step and a new backdrop from the kept document, so that a
// parse outliving its first render and a kept picture composited anew are
// fuzzed too. The last byte also picks the sizes (48 to 112 pixels) and the
// backdrops, so that the seeds stay whole files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/pipeline.h"

namespace {

PipelineTarget InPlace(void* context, FittedSize size) {
  auto& pixels = *static_cast<std::vector<uint8_t>*>(context);
  pixels.assign(4 * static_cast<size_t>(size.width) * static_cast<size_t>(size.height), 0);
  return {pixels.data(), pixels.data()};
}

const Backdrop kBackdrops[] = {kWhiteBackdrop, {255, 204, 8}, {64, 64, 0}, {255, 204, 3}};

RenderEnd Run(const char* bytes, size_t length, int32_t box, const Backdrop& backdrop,
                   BudgetClass budgetClass, KeptParse* kept) {
  std::vector<uint8_t> pixels;
  const PipelineRequest request = {bytes, length, box, box, backdrop, budgetClass, nullptr, kept};
  return RunPipeline(request, InPlace, &pixels).end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned pick = data[size - 1];
  const char* bytes = reinterpret_cast<const char*>(data);
  Run(bytes, size, 64, kBackdrops[pick & 3], BudgetClass::kThumbnail, nullptr);

  // Sizes stay small: the fuzzer looks for faults, not for slow large rasters.
  const int32_t first = 48 + static_cast<int32_t>((pick >> 2) & 7) * 8;
  const int32_t step = (pick & 0x20) ? first + 8 : first / 2 + 1;
  KeptParse kept;
  const RenderEnd drawn = Run(bytes, size, first, kWhiteBackdrop, BudgetClass::kViewer, &kept);
  // A refusal costs the viewer's whole budget, so only what can end
  // otherwise runs: a refused parse is refused again, and a render refused
  // at one size is refused again at that size or a larger one.
  if (!kept.document) return 0;
  // The same size onto another backdrop composites the kept picture; another
  // size draws the kept parse again (a smaller one after a refusal, as a
  // user zooms out of a drawing too costly at its size).
  if (drawn == RenderEnd::kDrawn) {
    Run(bytes, size, first, kBackdrops[(pick >> 6) & 3], BudgetClass::kViewer, &kept);
  }
  if (drawn == RenderEnd::kDrawn || step < first) {
    Run(bytes, size, step, kBackdrops[pick & 3], BudgetClass::kViewer, &kept);
  }
  return 0;
}
