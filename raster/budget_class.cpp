#include "raster/budget_class.h"

namespace {

// The file the user opened may take several seconds of work: the user waits
// for it, sees that it is being drawn and can cancel it, and a zoom step on a
// kept document spends nothing on parsing. Memory stays the thumbnail's,
// because it is shared with the host (or, in a renderer, bounds a process
// that the host pays for) and a bigger drawing is no reason to take more. The
// deadline is only a backstop for work that nothing charges; the cancel flag
// is what ends a render the user no longer wants.
constexpr uint64_t kViewerWorkFactor = 4;
constexpr uint32_t kViewerMilliseconds = 120000;

}  // namespace

BudgetLimits LimitsFor(BudgetClass budgetClass, const volatile int32_t* cancel) {
  BudgetLimits limits = kThumbnailLimits;
  if (budgetClass == BudgetClass::kViewer) {
    limits.workUnits *= kViewerWorkFactor;
    limits.milliseconds = kViewerMilliseconds;
  }
  limits.cancel = cancel;
  return limits;
}
