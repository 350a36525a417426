// libFuzzer target for the shipped pipeline: decode, parse, draw and the
// compositing pass, in place as large renders run, at a small size as a
// thumbnail would be, inside the thumbnail's budget.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> pixels;
  const PipelineRequest request = {reinterpret_cast<const char*>(data),
                                   size,
                                   64,
                                   64,
                                   {255, 204, 8},
                                   BudgetClass::kThumbnail,
                                   nullptr,
                                   nullptr};
  RunPipeline(request, InPlace, &pixels);
  return 0;
}
