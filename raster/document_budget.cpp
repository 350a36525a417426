/*
 * Makes a budget its thread's current one for the object's lifetime, then reinstates the one
 * before it; a raster's cost is added to the current budget's allowances.
 */
#include "raster/document_budget.h"

DocumentBudget::DocumentBudget(const BudgetLimits& limits) {
  dorpane_budget_init(&counts, limits.workUnits, limits.memoryBytes, limits.milliseconds,
                      limits.cancel);
  previous = dorpane_budget_swap(&counts);
}

// Nested budgets must end in reverse order of creation, or a destroyed one becomes current again.
DocumentBudget::~DocumentBudget() { dorpane_budget_swap(previous); }

void AllowRaster(int32_t width, int32_t height) {
  dorpane_budget_t* budget = dorpane_budget_current();
  if (budget && width > 0 && height > 0) {
    // Widened before multiplying, as 65536 x 65536 overflows int32_t.
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    budget->memory += pixels * 4;
    budget->work += RasterWorkUnits(width, height);
  }
}

uint64_t RasterWorkUnits(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  return dorpane_work_units(DORPANE_WORK_SURFACE_PIXELS,
                            static_cast<uint64_t>(width) * static_cast<uint64_t>(height));
}
