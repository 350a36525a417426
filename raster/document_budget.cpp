#include "raster/document_budget.h"

DocumentBudget::DocumentBudget(const BudgetLimits& limits) {
  plutovg_budget_init(&counts, limits.workUnits, limits.memoryBytes, limits.milliseconds,
                      limits.cancel);
  previous = plutovg_budget_swap(&counts);
}

DocumentBudget::~DocumentBudget() { plutovg_budget_swap(previous); }

void AllowRaster(int32_t width, int32_t height) {
  plutovg_budget_t* budget = plutovg_budget_current();
  if (budget && width > 0 && height > 0) {
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    budget->memory += pixels * 4;
    budget->work += RasterWorkUnits(width, height);
  }
}

uint64_t RasterWorkUnits(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) / 4;
}
