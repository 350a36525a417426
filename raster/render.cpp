#include "raster/render.h"

#include <lunasvg.h>

#include "raster/composite.h"
#include "raster/document_budget.h"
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

HBITMAP Render(const wchar_t* path, int32_t boxWidth, int32_t boxHeight, FittedRaster& raster) {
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

  lunasvg::Bitmap straight = RenderGuardedBitmap(*document, fitted.width, fitted.height);
  document.reset();
  if (straight.isNull()) return nullptr;
  straight.convertToRGBA();

  void* pixels = nullptr;
  HBITMAP section = CreateBgrSection(fitted.width, fitted.height, &pixels);
  if (section && pixels) {
    CompositeOntoWhite(straight.data(), static_cast<size_t>(straight.stride()), fitted.width,
                       fitted.height, static_cast<uint8_t*>(pixels), BgrRowStride(fitted.width));
  }
  return section;
}

}  // namespace

void RenderFittedBitmap(const wchar_t* path, int32_t boxWidth, int32_t boxHeight,
                        FittedRaster& raster) {
  raster.bitmap = nullptr;
  try {
    raster.bitmap = Render(path, boxWidth, boxHeight, raster);
  } catch (...) {
    // Only allocation throws (the budget's refusals are caught where the
    // library is called), and always before the section exists: there is
    // nothing to release here.
  }
}
