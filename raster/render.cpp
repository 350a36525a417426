#include "raster/render.h"

#include <lunasvg.h>

#include <cstring>
#include <memory>

#include "raster/document_budget.h"
#include "raster/document_load.h"
#include "raster/file_read.h"
#include "raster/fit.h"

namespace {

// On hSection's memory when one is given (offset 0), else on memory of its own.
HBITMAP CreateBgrSection(int32_t width, int32_t height, HANDLE memory, void** pixels) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, pixels, memory, 0);
  ReleaseDC(nullptr, screen);
  return section;
}

std::unique_ptr<lunasvg::Document> ParseFile(const wchar_t* path) {
  FileBytes bytes = ReadWholeFile(path);
  if (!bytes.data) return nullptr;
  return LoadGuardedDocument(bytes.data.get(), bytes.length);
}

// What renderToBitmap(width, height) draws, into memory of ours that holds
// zeros (transparent); false when the library cannot wrap it.
bool DrawDocument(const lunasvg::Document& document, uint8_t* pixels, int32_t width,
                  int32_t height) {
  lunasvg::Bitmap bitmap(pixels, width, height, 4 * width);
  return !bitmap.isNull() && DrawGuarded(document, bitmap);
}

// Fresh pages from VirtualAlloc are zero already; reused ones are cleared.
// The old block goes first, so two never live together.
bool Reserve(RenderBuffer& buffer, size_t bytes) {
  if (buffer.pixels && bytes <= buffer.capacity && bytes >= buffer.capacity / 4) {
    std::memset(buffer.pixels, 0, bytes);
    return true;
  }
  ReleaseRenderBuffer(buffer);
  buffer.pixels = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!buffer.pixels) return false;
  buffer.capacity = bytes;
  return true;
}

// The library's pixels in memory that holds zeros; the pass writes them into
// a new DIB section.
HBITMAP RenderOnto(std::unique_ptr<lunasvg::Document> document, FittedSize size,
                   const Backdrop& backdrop, uint8_t* premultiplied) {
  if (!DrawDocument(*document, premultiplied, size.width, size.height)) return nullptr;
  document.reset();
  void* pixels = nullptr;
  HBITMAP section = CreateBgrSection(size.width, size.height, nullptr, &pixels);
  if (section && pixels) {
    CompositePremultiplied(premultiplied, 4 * static_cast<size_t>(size.width), size.width,
                           size.height, static_cast<uint8_t*>(pixels), BgrRowStride(size.width),
                           backdrop);
  }
  return section;
}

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

// A large raster is drawn into a fresh section (zero pages),
// the pass compacts it in place into the DIB's padded rows, and the DIB
// section is made on that same memory: the library's bitmap and the DIB
// never live side by side (256 MB instead of 448 MB at 8192 x 8192). In
// place is safe because a row's output starts no later than its input and
// every form reads a pixel before its output bytes can reach it.
HBITMAP RenderInPlace(std::unique_ptr<lunasvg::Document> document, FittedSize size,
                      const Backdrop& backdrop) {
  const size_t stride = 4 * static_cast<size_t>(size.width);
  const uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(size.height);
  MappedSection memory;
  memory.mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                         static_cast<DWORD>(bytes >> 32), static_cast<DWORD>(bytes), nullptr);
  if (!memory.mapping) return nullptr;
  memory.view = MapViewOfFile(memory.mapping, FILE_MAP_WRITE, 0, 0, 0);
  if (!memory.view) return nullptr;
  auto* pixels = static_cast<uint8_t*>(memory.view);
  if (!DrawDocument(*document, pixels, size.width, size.height)) return nullptr;
  document.reset();
  CompositePremultiplied(pixels, stride, size.width, size.height, pixels, BgrRowStride(size.width),
                         backdrop);
  void* bits = nullptr;
  return CreateBgrSection(size.width, size.height, memory.mapping, &bits);
}

// Rasters above this many bytes of library pixels (4096 x 4096) are rendered
// in place, where holding the library's bitmap and the DIB at once would
// strain a 32-bit host; a viewer then holds only its DIB and gives up its
// kept buffer. Smaller ones stay in ordinary memory: under Wine a section's
// pages cost several times more to fault in.
constexpr size_t kInPlaceAboveBytes = size_t(64) << 20;

HBITMAP Render(const wchar_t* path, int32_t boxWidth, int32_t boxHeight, FittedRaster& raster,
               const Backdrop& backdrop, RenderBuffer* buffer) {
  const DocumentBudget budget;
  std::unique_ptr<lunasvg::Document> document = ParseFile(path);
  if (!document) return nullptr;
  const float documentWidth = document->width();
  const float documentHeight = document->height();
  if (!(documentWidth > 0) || !(documentHeight > 0)) return nullptr;

  const FittedSize fitted = FitIntoBox(documentWidth, documentHeight, boxWidth, boxHeight);
  raster.width = fitted.width;
  raster.height = fitted.height;
  if (fitted.width < 1 || fitted.height < 1) return nullptr;
  const size_t bytes = 4 * static_cast<size_t>(fitted.width) * static_cast<size_t>(fitted.height);
  if (bytes > kInPlaceAboveBytes) {
    if (buffer) ReleaseRenderBuffer(*buffer);
    return RenderInPlace(std::move(document), fitted, backdrop);
  }
  if (buffer) {
    if (!Reserve(*buffer, bytes)) return nullptr;
    return RenderOnto(std::move(document), fitted, backdrop, static_cast<uint8_t*>(buffer->pixels));
  }
  const std::unique_ptr<uint8_t[]> premultiplied(new uint8_t[bytes]());
  return RenderOnto(std::move(document), fitted, backdrop, premultiplied.get());
}

}  // namespace

void ReleaseRenderBuffer(RenderBuffer& buffer) {
  if (buffer.pixels) VirtualFree(buffer.pixels, 0, MEM_RELEASE);
  buffer = {nullptr, 0};
}

void RenderFittedBitmap(const wchar_t* path, int32_t boxWidth, int32_t boxHeight,
                        FittedRaster& raster, const Backdrop& backdrop, RenderBuffer* buffer) {
  raster.bitmap = nullptr;
  try {
    raster.bitmap = Render(path, boxWidth, boxHeight, raster, backdrop, buffer);
  } catch (...) {
    // Only allocation throws (the budget's refusals are caught where the
    // library is called), and always before the section exists: there is
    // nothing to release here.
  }
}
