#include "render_client/in_process_render.h"

#include <memory>
#include <new>

#include "raster/render.h"

namespace {

// A section of 4 bytes a pixel, mapped once; unmapped and its handle closed
// together. The DIB section made on it maps a view of its own, which keeps
// the memory alive until the DIB is deleted.
struct MappedSection {
  HANDLE mapping = nullptr;
  void* view = nullptr;
  ~MappedSection() {
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
  }
};

// Rasters above this many bytes of library pixels (4096 x 4096) are rendered
// in place, where holding the library's bitmap and the DIB at once would
// strain a 32-bit host; the document then holds only its DIB and gives up its
// kept buffer. Smaller ones stay in ordinary memory: under Wine a section's
// pages cost several times more to fault in.
constexpr size_t kInPlaceAboveBytes = size_t(64) << 20;

// The memory one render draws into, given to the pipeline once the fitted
// size is known, and the DIB section that comes of it.
struct SectionTarget {
  RenderBuffer* buffer;
  MappedSection inPlace;  // large rasters: drawn, compacted and shown here
  HBITMAP section = nullptr;  // small ones: made before drawing, filled by the pass

  ~SectionTarget() {
    if (section) DeleteObject(section);
  }
};

// A large raster is drawn into a fresh section (zero pages), the pass
// compacts it in place into the DIB's padded rows, and the DIB section is
// made on that same memory afterwards: the library's bitmap and the DIB never
// live side by side (256 MB instead of 448 MB at 8192 x 8192). The padded
// rows never need more than the 4 bytes a pixel drawn.
PipelineTarget InPlaceTarget(SectionTarget& target, size_t bytes) {
  ReleaseRenderBuffer(*target.buffer);
  MappedSection& memory = target.inPlace;
  const uint64_t size = bytes;
  memory.mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                      static_cast<DWORD>(size >> 32), static_cast<DWORD>(size),
                                      nullptr);
  if (memory.mapping) memory.view = MapViewOfFile(memory.mapping, FILE_MAP_WRITE, 0, 0, 0);
  auto* pixels = static_cast<uint8_t*>(memory.view);
  return {pixels, pixels};
}

PipelineTarget TargetFor(void* context, FittedSize size) {
  auto& target = *static_cast<SectionTarget*>(context);
  const size_t bytes = 4 * static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
  if (bytes > kInPlaceAboveBytes) return InPlaceTarget(target, bytes);
  void* rows = nullptr;
  target.section = CreateBgrSection(size.width, size.height, nullptr, &rows);
  if (!target.section || !rows) return {nullptr, nullptr};
  uint8_t* pixels = ReserveRenderBuffer(*target.buffer, bytes);
  if (!pixels) return {nullptr, nullptr};
  return {pixels, static_cast<uint8_t*>(rows)};
}

}  // namespace

RenderOutcome RunInProcess(const RenderJob& job, JobState& state) {
  const PipelineRequest request = {job.bytes->data, job.bytes->length, job.boxWidth,
                                   job.boxHeight,   job.backdrop,      job.budgetClass,
                                   job.cancel,      &state.kept};
  SectionTarget target{&state.buffer, {}};
  const PipelineResult result = RunPipeline(request, TargetFor, &target);
  RenderOutcome outcome = {result.status, nullptr, result.size};
  if (result.status != PipelineStatus::kDrawn) return outcome;
  if (target.inPlace.mapping) {
    void* bits = nullptr;
    outcome.bitmap = CreateBgrSection(result.size.width, result.size.height,
                                      target.inPlace.mapping, &bits);
  } else {
    outcome.bitmap = target.section;
    target.section = nullptr;
  }
  if (!outcome.bitmap) outcome.status = PipelineStatus::kNoMemory;
  return outcome;
}
