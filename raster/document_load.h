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

// Null when the bytes do not decode, do not parse, or the budget runs out.
// Never throws.
std::unique_ptr<lunasvg::Document> LoadGuardedDocument(const char* data, size_t length);

// Draws the whole document scaled to the bitmap's size into the bitmap, which
// holds zeros (transparent) or a drawing to paint over; false when the budget
// runs out or memory is short. The raster itself is allowed beyond the
// budget's memory cap. Never throws.
bool DrawGuarded(const lunasvg::Document& document, lunasvg::Bitmap& bitmap);

// The document rendered at width x height with the library's transparent
// background; a null bitmap when the budget runs out or memory is short.
// The raster itself is allowed beyond the budget's memory cap. Never throws.
lunasvg::Bitmap RenderGuardedBitmap(const lunasvg::Document& document, int32_t width,
                                    int32_t height);
