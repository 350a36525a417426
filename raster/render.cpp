#include "raster/render.h"

#include <lunasvg.h>

#include <cstring>

#include "raster/document_load.h"
#include "raster/file_read.h"
#include "raster/fit.h"

namespace {

HBITMAP CreateBgrSection(int32_t width, int32_t height, void** pixels) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
  ReleaseDC(nullptr, screen);
  return section;
}

std::unique_ptr<lunasvg::Document> ParseFile(const wchar_t* path) {
  FileBytes bytes = ReadWholeFile(path);
  if (!bytes.data) return nullptr;
  return LoadGuardedDocument(bytes.data.get(), bytes.length);
}

// Fresh pages from VirtualAlloc are zero already; reused ones are cleared,
// as the library draws onto a transparent bitmap. The old block goes first,
// so two never live together.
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

// What renderToBitmap(width, height) draws, into the caller's buffer when
// there is one.
lunasvg::Bitmap Draw(const lunasvg::Document& document, int32_t width, int32_t height,
                     RenderBuffer* buffer) {
  if (!buffer) return document.renderToBitmap(width, height);
  const size_t stride = 4 * static_cast<size_t>(width);
  if (!Reserve(*buffer, stride * static_cast<size_t>(height))) return lunasvg::Bitmap();
  lunasvg::Bitmap bitmap(static_cast<uint8_t*>(buffer->pixels), width, height,
                         static_cast<int>(stride));
  document.render(bitmap, lunasvg::Matrix(width / document.width(), 0, 0,
                                          height / document.height(), 0, 0));
  return bitmap;
}

HBITMAP Render(const wchar_t* path, int32_t boxWidth, int32_t boxHeight, FittedRaster& raster,
               const Backdrop& backdrop, RenderBuffer* buffer) {
  std::unique_ptr<lunasvg::Document> document = ParseFile(path);
  if (!document) return nullptr;
  const float documentWidth = document->width();
  const float documentHeight = document->height();
  if (!(documentWidth > 0) || !(documentHeight > 0)) return nullptr;

  const FittedSize fitted = FitIntoBox(documentWidth, documentHeight, boxWidth, boxHeight);
  raster.width = fitted.width;
  raster.height = fitted.height;
  if (fitted.width < 1 || fitted.height < 1) return nullptr;

  lunasvg::Bitmap premultiplied = Draw(*document, fitted.width, fitted.height, buffer);
  document.reset();
  if (premultiplied.isNull()) return nullptr;

  void* pixels = nullptr;
  HBITMAP section = CreateBgrSection(fitted.width, fitted.height, &pixels);
  if (section && pixels) {
    CompositePremultiplied(premultiplied.data(), static_cast<size_t>(premultiplied.stride()),
                           fitted.width, fitted.height, static_cast<uint8_t*>(pixels),
                           BgrRowStride(fitted.width), backdrop);
  }
  return section;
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
    // Only allocation throws (the library's, or a layer it cannot allocate
    // when memory is short, as in a 32-bit host), and always before the
    // section exists: there is nothing to release here.
  }
}
