// libFuzzer target for the platform-free pipeline: decode, parse and a
// render at a small size, as a thumbnail would be, inside the document's
// budget.
#include <cstddef>
#include <cstdint>

#include "raster/document_budget.h"
#include "raster/document_load.h"
#include "raster/fit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DocumentBudget budget;
  std::unique_ptr<lunasvg::Document> document =
      LoadGuardedDocument(reinterpret_cast<const char*>(data), size);
  if (!document) return 0;
  if (!(document->width() > 0) || !(document->height() > 0)) return 0;
  const FittedSize fitted = FitIntoBox(document->width(), document->height(), 64, 64);
  if (fitted.width < 1 || fitted.height < 1) return 0;
  lunasvg::Bitmap bitmap = RenderGuardedBitmap(*document, fitted.width, fitted.height);
  if (!bitmap.isNull()) bitmap.convertToRGBA();
  return 0;
}
