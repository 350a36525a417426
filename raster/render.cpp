#include "raster/render.h"

#include <memory>
#include <new>

#include "raster/file_read.h"

// The colours are the bits themselves (DIB_RGB_COLORS), so no device context
// is needed, and asking for the screen's would cost a call into the window
// system for nothing.
HBITMAP CreateBgrSection(int32_t width, int32_t height, HANDLE memory, void** pixels) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pixels, memory, 0);
}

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
// strain a 32-bit host; a viewer then holds only its DIB and gives up its
// kept buffer. Smaller ones stay in ordinary memory: under Wine a section's
// pages cost several times more to fault in.
constexpr size_t kInPlaceAboveBytes = size_t(64) << 20;

// The memory one render draws into, given to the pipeline once the fitted
// size is known, and the DIB section that comes of it.
struct SectionTarget {
  RenderBuffer* buffer;
  MappedSection inPlace;  // large rasters: drawn, compacted and shown here
  std::unique_ptr<uint8_t[]> premultiplied;  // small ones without a buffer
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
  if (target.buffer) ReleaseRenderBuffer(*target.buffer);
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
  if (target.buffer) {
    uint8_t* pixels = ReserveRenderBuffer(*target.buffer, bytes);
    if (!pixels) return {nullptr, nullptr};
    return {pixels, static_cast<uint8_t*>(rows)};
  }
  target.premultiplied.reset(new (std::nothrow) uint8_t[bytes]());
  return {target.premultiplied.get(), static_cast<uint8_t*>(rows)};
}

}  // namespace

FittedRaster RenderBitmap(const PipelineRequest& request, RenderBuffer* buffer) {
  SectionTarget target{buffer, {}, nullptr};
  const PipelineResult result = RunPipeline(request, TargetFor, &target);
  FittedRaster raster{nullptr, result.size.width, result.size.height, result.status};
  if (result.status != PipelineStatus::kDrawn) return raster;
  if (target.inPlace.mapping) {
    void* bits = nullptr;
    raster.bitmap = CreateBgrSection(result.size.width, result.size.height,
                                     target.inPlace.mapping, &bits);
  } else {
    raster.bitmap = target.section;
    target.section = nullptr;
  }
  if (!raster.bitmap) raster.status = PipelineStatus::kNoMemory;
  return raster;
}

FittedRaster RenderFittedBitmap(const wchar_t* path, int32_t boxWidth, int32_t boxHeight,
                                const Backdrop& backdrop, RenderBuffer* buffer) {
  const FileBytes bytes = ReadWholeFile(path);
  if (!bytes.data) return {nullptr, 0, 0, PipelineStatus::kUnreadable};
  const PipelineRequest request = {bytes.data.get(), bytes.length,           boxWidth, boxHeight,
                                   backdrop,         BudgetClass::kThumbnail, nullptr,  nullptr};
  return RenderBitmap(request, buffer);
}
