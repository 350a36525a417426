#include "raster/document_load.h"

#include <exception>
#include <string>

#include "raster/decode.h"
#include "raster/document_budget.h"

std::unique_ptr<lunasvg::Document> LoadGuardedDocument(const char* data, size_t length) {
  std::string text;
  if (!DecodeSvgText(data, length, text)) return nullptr;
  // The decoded text is held for the whole load.
  if (!plutovg_budget_hold(text.size())) return nullptr;
  std::unique_ptr<lunasvg::Document> document;
  try {
    document = lunasvg::Document::loadFromData(text.data(), text.size());
    // Laid out here, inside the catch, so that asking the size never throws.
    if (document) document->updateLayout();
  } catch (const std::exception&) {
    // The budget ran out, or memory did.
    document.reset();
  }
  plutovg_budget_release(plutovg_budget_current(), text.size());
  return document;
}

lunasvg::Bitmap RenderGuardedBitmap(const lunasvg::Document& document, int32_t width,
                                    int32_t height) {
  AllowRaster(width, height);
  try {
    return document.renderToBitmap(width, height);
  } catch (const std::exception&) {
    return lunasvg::Bitmap();
  }
}
