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
#include "raster/render_outcome.h"

// What a kept picture may hold: a view of 1920 x 1080 at twice its fitted
// size in a 64-bit process, at its fitted size in a 32-bit one.
constexpr size_t kKeptPictureBytes = sizeof(void*) == 8 ? size_t(64) << 20 : size_t(16) << 20;

namespace lunasvg {
class Document;
}

// The parsed document of one set of bytes, kept between renders of it (a
// viewer's zoom steps) so that only the first parses. Empty until then.
// With it, the library's premultiplied pixels of its last drawing for a
// viewer, when that was at most kKeptPictureBytes: a render of the same
// fitted size onto another backdrop (a viewer's B) composites them without
// drawing.
struct KeptParse {
  std::unique_ptr<lunasvg::Document> document;
  std::vector<uint8_t> picture;
  FittedSize pictureSize{0, 0};
  KeptParse();
  ~KeptParse();
  KeptParse(KeptParse&&) noexcept;
  KeptParse& operator=(KeptParse&&) noexcept;
};

struct PipelineRequest {
  const char* bytes;
  size_t length;
  int32_t boxWidth;
  int32_t boxHeight;
  Backdrop backdrop;
  BudgetClass budgetClass;
  const volatile int32_t* cancel;  // non-zero ends the render; may be null
  KeptParse* kept;              // may be null: parse, draw and drop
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

// Never throws; ends in one of the pipeline's endings (render_outcome.h),
// the work counting the parse and the draw but not the raster's own
// clearing. The target is asked for at most once; on any ending but
// kDrawn the rows hold nothing the caller may show. With request.kept, a
// document kept there is drawn and the bytes are not read; else the parse
// is left there for the next render (it stays when the fit or the draw
// fails, since another size or a cancelled render may still succeed).
RenderOutcome RunPipeline(const PipelineRequest& request, PipelineTargetFor targetFor,
                           void* context);
