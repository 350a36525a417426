// How much one render may spend, by who asked for it. Thumbnails are many
// and nobody chose them, so they keep the small budget; the viewer shows the
// file the user opened and can cancel it, so it may spend more.
#pragma once

#include "raster/document_budget.h"

enum class BudgetClass : int32_t {
  kThumbnail = 0,
  kViewer = 1,
};

BudgetLimits LimitsFor(BudgetClass budgetClass, const volatile int32_t* cancel);
