// One way from a document's bytes to the final BGR rows, shared by the
// plug-in's in-process renders, the renderer program, the fuzz target and the
// developer tools: budget, decode and parse, size check, fit, draw, composite.
// Platform-free, so the shipped path is the one that is tested and fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/budget_class.h"
#include "raster/composite.h"
#include "raster/fit.h"

// What a kept picture may hold: a view of 1920 x 1080 at twice its fitted
// size in a 64-bit process, at its fitted size in a 32-bit one.
constexpr size_t kKeptPictureBytes = sizeof(void*) == 8 ? size_t(64) << 20 : size_t(16) << 20;

namespace lunasvg {
class Document;
}

enum class PipelineStatus : int32_t {
  kDrawn = 0,
  kUnreadable = 1,  // the bytes do not decode or parse, or the drawing has no size
  kEmptyFit = 2,    // the fitted size is below one pixel
  kOverBudget = 3,  // the budget's work, memory or deadline ran out
  kCancelled = 4,   // the cancel flag was set
  kNoMemory = 5,    // the caller could not give memory for the raster
};

// The parsed document of one set of bytes, kept between renders of it (a
// viewer's zoom steps) so that only the first parses. Empty until then.
// With it, the library's premultiplied pixels of its last drawing for a
// viewer, when that was at most kKeptPictureBytes: a render of the same
// fitted size onto another backdrop (a viewer's B) composites them without
// drawing.
struct KeptDocument {
  std::unique_ptr<lunasvg::Document> document;
  std::vector<uint8_t> picture;
  FittedSize pictureSize{0, 0};
  KeptDocument();
  ~KeptDocument();
  KeptDocument(KeptDocument&&) noexcept;
  KeptDocument& operator=(KeptDocument&&) noexcept;
};

struct PipelineRequest {
  const char* bytes;
  size_t length;
  int32_t boxWidth;
  int32_t boxHeight;
  Backdrop backdrop;
  BudgetClass budgetClass;
  const volatile int32_t* cancel;  // non-zero ends the render; may be null
  KeptDocument* kept;              // may be null: parse, draw and drop
};

// Memory the caller gives once the fitted size is known. premultiplied holds
// 4 * width * height zero bytes for the library; rows holds
// BgrRowStride(width) * height bytes for the result and may be the same
// memory, in which case the rows are compacted in place.
struct PipelineTarget {
  uint8_t* premultiplied;
  uint8_t* rows;
};
using PipelineTargetFor = PipelineTarget (*)(void* context, FittedSize size);

struct PipelineResult {
  PipelineStatus status;
  FittedSize size;  // valid from the fit on, even when drawing fails after it; else 0 x 0
  uint64_t work;    // units the parse and the draw were charged (the raster's own not counted)
};

// Never throws. The target is asked for at most once; on any status but
// kDrawn the rows hold nothing the caller may show. With request.kept, a
// document kept there is drawn and the bytes are not read; else the parse
// is left there for the next render (it stays when the fit or the draw
// fails, since another size or a cancelled render may still succeed).
PipelineResult RunPipeline(const PipelineRequest& request, PipelineTargetFor targetFor,
                           void* context);
