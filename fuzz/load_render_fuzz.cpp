// libFuzzer target for the platform-free pipeline: decode, structure guard,
// parse, and a render at a small size, as a thumbnail would be.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "raster/document_load.h"
#include "raster/fit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<lunasvg::Document> document =
      LoadGuardedDocument(reinterpret_cast<const char*>(data), size);
  if (!document) return 0;
  if (!(document->width() > 0) || !(document->height() > 0)) return 0;
  const FittedSize fitted = FitIntoBox(document->width(), document->height(), 64, 64);
  if (fitted.width < 1 || fitted.height < 1) return 0;
  try {
    lunasvg::Bitmap bitmap = document->renderToBitmap(fitted.width, fitted.height);
    if (!bitmap.isNull()) bitmap.convertToRGBA();
  } catch (const std::length_error&) {
    // A filter chain past its work budget is refused, as the plug-in does.
  }
  return 0;
}
