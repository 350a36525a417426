#include "raster/document_load.h"

#include <exception>
#include <string>
#include <string_view>

#include "raster/decode.h"
#include "raster/structure_guard.h"

std::unique_ptr<lunasvg::Document> LoadGuardedDocument(const char* data, size_t length) {
  std::string decoded;
  std::string_view text(data, length);
  if (!IsDecodedText(data, length)) {
    if (!DecodeSvgText(data, length, decoded)) return nullptr;
    text = decoded;
  }
  if (!StructureWithinLimits(MeasureStructure(text))) return nullptr;
  try {
    return lunasvg::Document::loadFromData(text.data(), text.size());
  } catch (const std::exception&) {
    // Memory ran out, or the library refused a drawing that clones too many
    // <use> targets (cmake/lunasvg-use-clone-budget.patch).
    return nullptr;
  }
}
