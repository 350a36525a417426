#include "raster/document_load.h"

#include <exception>
#include <string>
#include <string_view>

#include "raster/decode.h"
#include "raster/document_budget.h"

std::unique_ptr<lunasvg::Document> LoadGuardedDocument(const char* data, size_t length) {
  std::string decoded;
  std::string_view text(data, length);
  if (!IsDecodedText(data, length)) {
    if (!DecodeSvgText(data, length, decoded)) return nullptr;
    text = decoded;
  }
  // The text is held for the whole load.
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

bool DrawGuarded(const lunasvg::Document& document, lunasvg::Bitmap& bitmap) {
  const int32_t width = bitmap.width();
  const int32_t height = bitmap.height();
  AllowRaster(width, height);
  try {
    // The scale renderToBitmap(width, height) uses.
    document.render(bitmap, lunasvg::Matrix(width / document.width(), 0, 0,
                                            height / document.height(), 0, 0));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

lunasvg::Bitmap RenderGuardedBitmap(const lunasvg::Document& document, int32_t width,
                                    int32_t height) {
  try {
    lunasvg::Bitmap bitmap(width, height);
    if (!bitmap.isNull() && DrawGuarded(document, bitmap)) return bitmap;
  } catch (const std::exception&) {
    // No memory for the bitmap.
  }
  return lunasvg::Bitmap();
}
