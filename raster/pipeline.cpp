// The one way from bytes to rows. Everything the library does for a render
// runs inside one DocumentBudget that lives on this call's stack, so its
// record (and, for the draw, what the library threw) tells afterwards why a
// step gave nothing: refused with the cancel flag set (cancelled), refused
// otherwise (over budget), or not refused at all (the bytes are not a
// drawing, or memory ran short).
#include "raster/pipeline.h"

#include <lunasvg.h>

#include <new>

#include "raster/document_budget.h"
#include "raster/document_load.h"

KeptParse::KeptParse() = default;
KeptParse::~KeptParse() = default;
KeptParse::KeptParse(KeptParse&&) noexcept = default;
KeptParse& KeptParse::operator=(KeptParse&&) noexcept = default;

namespace {

bool CancelSet(const volatile int32_t* cancel) { return cancel != nullptr && *cancel != 0; }

// Why a step gave nothing. The cancel flag, once set, explains any refusal.
RenderEnd Refusal(bool refused, const volatile int32_t* cancel, RenderEnd otherwise) {
  if (!refused) return otherwise;
  return CancelSet(cancel) ? RenderEnd::kCancelled : RenderEnd::kOverBudget;
}

struct Run {
  const PipelineRequest& request;
  const BudgetLimits limits;
  DocumentBudget budget;
  uint64_t allowedWork = 0;  // the raster's clearing, given on top of the limit
  RenderOutcome result{RenderEnd::kNotADrawing, {0, 0}, 0};

  explicit Run(const PipelineRequest& pipelineRequest)
      : request(pipelineRequest),
        limits(LimitsFor(pipelineRequest.budgetClass, pipelineRequest.cancel)),
        budget(limits) {}
};

// The kept document when there is one, else the parse of the bytes, which
// is then kept if the caller asked to keep it.
const lunasvg::Document* DocumentOf(Run& run, std::unique_ptr<lunasvg::Document>& parsed) {
  KeptParse* kept = run.request.kept;
  if (kept && kept->document) return kept->document.get();
  parsed = LoadGuardedDocument(run.request.bytes, run.request.length);
  if (!parsed) {
    run.result.end =
        Refusal(run.budget.counts.spent, run.request.cancel, RenderEnd::kNotADrawing);
    return nullptr;
  }
  if (!kept) return parsed.get();
  kept->document = std::move(parsed);
  kept->picture = std::vector<uint8_t>();
  kept->pictureSize = {0, 0};
  return kept->document.get();
}

bool SameSize(FittedSize a, FittedSize b) { return a.width == b.width && a.height == b.height; }

// A viewer's drawing just made, kept for a render onto another backdrop
// (thumbnails are not asked for twice); a picture too large to keep, or
// memory that cannot be had, only means the next one draws.
void KeepPicture(const PipelineRequest& request, const uint8_t* premultiplied, FittedSize size) {
  KeptParse* kept = request.kept;
  if (!kept) return;
  const size_t bytes = 4 * static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
  kept->picture = std::vector<uint8_t>();
  kept->pictureSize = {0, 0};
  if (request.budgetClass != BudgetClass::kViewer || bytes > kKeptPictureBytes) return;
  try {
    kept->picture.assign(premultiplied, premultiplied + bytes);
    kept->pictureSize = size;
  } catch (const std::bad_alloc&) {
    kept->picture = std::vector<uint8_t>();
  }
}

void DrawAndComposite(Run& run, std::unique_ptr<lunasvg::Document>& parsed,
                      const lunasvg::Document& document, PipelineTargetFor targetFor,
                      void* context) {
  const FittedSize size = run.result.size;
  const PipelineTarget target = targetFor(context, size);
  if (!target.premultiplied || !target.rows) {
    run.result.end = RenderEnd::kNoMemory;
    return;
  }
  KeptParse* kept = run.request.kept;
  const uint8_t* drawn = target.premultiplied;
  if (kept && !kept->picture.empty() && SameSize(kept->pictureSize, size)) {
    drawn = kept->picture.data();
  } else {
    lunasvg::Bitmap bitmap(target.premultiplied, size.width, size.height, 4 * size.width);
    run.allowedWork = RasterWorkUnits(size.width, size.height);
    const RenderEnd end = bitmap.isNull() ? RenderEnd::kNoMemory : DrawGuarded(document, bitmap);
    if (end != RenderEnd::kDrawn) {
      const bool refused = end == RenderEnd::kOverBudget || run.budget.counts.spent;
      run.result.end = Refusal(refused, run.request.cancel, RenderEnd::kNoMemory);
      return;
    }
    // Before the pass, which may write the rows over these pixels.
    KeepPicture(run.request, target.premultiplied, size);
  }
  // A document nobody keeps goes before the rows are written, so that its
  // memory and the result's do not add up.
  parsed.reset();
  CompositePremultiplied(drawn, 4 * static_cast<size_t>(size.width), size.width, size.height,
                         target.rows, BgrRowStride(size.width), run.request.backdrop);
  run.result.end = RenderEnd::kDrawn;
}

void Steps(Run& run, std::unique_ptr<lunasvg::Document>& parsed, PipelineTargetFor targetFor,
           void* context) {
  const lunasvg::Document* document = DocumentOf(run, parsed);
  if (!document) return;
  const float width = document->width();
  const float height = document->height();
  if (!(width > 0) || !(height > 0)) return;
  run.result.size = FitIntoBox(width, height, run.request.boxWidth, run.request.boxHeight);
  if (run.result.size.width < 1 || run.result.size.height < 1) {
    run.result.end = RenderEnd::kEmptyFit;
    return;
  }
  DrawAndComposite(run, parsed, *document, targetFor, context);
}

RenderOutcome RunGuarded(const PipelineRequest& request, PipelineTargetFor targetFor,
                          void* context) {
  Run run(request);
  {
    // Declared after the budget, so a parse nobody keeps is freed while the
    // budget it was charged to is still current.
    std::unique_ptr<lunasvg::Document> parsed;
    try {
      Steps(run, parsed, targetFor, context);
    } catch (const std::bad_alloc&) {
      // Outside the guarded load and draw only the library's bitmap wrapper
      // and the caller's target allocate.
      run.result.end = RenderEnd::kNoMemory;
    }
  }
  run.result.work = run.limits.workUnits + run.allowedWork - run.budget.counts.work;
  return run.result;
}

}  // namespace

RenderOutcome RunPipeline(const PipelineRequest& request, PipelineTargetFor targetFor,
                           void* context) {
  // A render cancelled before it starts is not begun: a drawing whose render
  // charges nothing would otherwise still come out.
  if (CancelSet(request.cancel)) return {RenderEnd::kCancelled, {0, 0}, 0};
  return RunGuarded(request, targetFor, context);
}
