#include "raster/document_load.h"

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "raster/decode.h"
#include "raster/document_budget.h"
#include "raster/fit.h"

std::unique_ptr<lunasvg::Document> LoadGuardedDocument(const char* data, size_t length) {
  std::string decoded;
  std::string_view text(data, length);
  if (!NeedsNoDecoding(data, length)) {
    if (!DecodeSvgText(data, length, decoded)) return nullptr;
    text = decoded;
  }
  // The text is held for the whole load.
  if (!dorpane_budget_hold(text.size())) return nullptr;
  std::unique_ptr<lunasvg::Document> document;
  try {
    document = lunasvg::Document::loadFromData(text.data(), text.size());
    // Laid out here, inside the catch, so that asking the size never throws.
    if (document) document->updateLayout();
  } catch (const std::exception&) {
    // The budget ran out, or memory did.
    document.reset();
  }
  dorpane_budget_release(dorpane_budget_current(), text.size());
  return document;
}

Placement PlaceDocument(const lunasvg::Document& document, int32_t width, int32_t height) {
  const lunasvg::Element root = document.documentElement();
  return PlaceInRaster(document.width(), document.height(), width, height,
                       RootAspectRule(root.getAttribute("viewBox"),
                                      root.getAttribute("preserveAspectRatio")));
}

RenderEnd DrawGuarded(const lunasvg::Document& document, lunasvg::Bitmap& bitmap) {
  const int32_t width = bitmap.width();
  const int32_t height = bitmap.height();
  AllowRaster(width, height);
  try {
    const Placement place = PlaceDocument(document, width, height);
    document.render(bitmap,
                    lunasvg::Matrix(place.scaleX, 0, 0, place.scaleY, place.x, place.y));
    return RenderEnd::kDrawn;
  } catch (const std::bad_alloc&) {
    return RenderEnd::kNoMemory;
  } catch (const std::exception&) {
    // Everything else the library throws is a refusal of what the drawing
    // would cost, whether or not the budget's own record says so.
    return RenderEnd::kOverBudget;
  }
}
