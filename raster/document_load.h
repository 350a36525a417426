// From file bytes to a parsed lunasvg document and its render, inside the
// document's budget (document_budget.h; the caller keeps a DocumentBudget
// alive around both): bytes are decoded (gzip, byte-order marks, UTF-16; see
// decode.h) and parsed, and the library refuses what would cost the host
// more than the budget. Platform-free, so the whole path can be unit-tested
// and fuzzed.
#pragma once

#include <lunasvg.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "raster/fit.h"
#include "raster/render_outcome.h"

// Null when the bytes do not decode, do not parse, or the budget runs out.
// Never throws.
std::unique_ptr<lunasvg::Document> LoadGuardedDocument(const char* data, size_t length);

// Where the whole document goes in a width x height raster: by its root's
// viewBox and preserveAspectRatio (PlaceInRaster). Never throws.
Placement PlaceDocument(const lunasvg::Document& document, int32_t width, int32_t height);

// Draws the whole document into the bitmap, placed by PlaceDocument, over
// what the bitmap holds: zeros (transparent) or a drawing to paint over. The
// raster itself is allowed beyond the budget's memory cap. kDrawn,
// kOverBudget when the budget ran out or the library refused the drawing's
// cost (the caller tells a cancel apart), or kNoMemory. Never throws.
RenderEnd DrawGuarded(const lunasvg::Document& document, lunasvg::Bitmap& bitmap);
