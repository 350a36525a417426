// The work and memory one document may cost the library, counted where the
// library does the work (the patched lunasvg and plutovg, through
// lunasvg_hooks/budget_hooks.h, whose budget_costs.cpp says what each kind
// of work costs).
//
// A DocumentBudget lives on the stack of the call that loads and renders one
// document and is the current budget of its thread for as long as it lives
// (load and render run on the caller's thread, so nothing is passed through
// the library's calls). The library charges it for elements, attributes and
// their bytes, selector matching, declarations and <use> clones copied,
// elements laid out and drawn, path edges scan-converted, dash ends and
// gradient stops, and holds it for the bytes of elements, attributes, text
// and every pixel buffer (layers, masks, clips, patterns). A nesting deeper
// than the library's limits, or a spent budget, ends the load or the render
// with an exception, so no bitmap comes out.
//
// Two more bounds end a budget at its charges: a deadline, on a monotonic
// clock read once per 1024 charges and counted from the budget's creation,
// and a cancel flag, read at every charge with no lock, so that another
// thread or another process (through shared memory) may end a render it no
// longer wants by writing a non-zero value. Tests rely on the counted work
// and on the flag; a deadline only says when, never what is drawn.
#pragma once

#include "lunasvg_hooks/budget_hooks.h"

#include <cstdint>

struct BudgetLimits {
  uint64_t workUnits;
  uint64_t memoryBytes;          // beyond the raster itself (AllowRaster)
  uint32_t milliseconds;         // from the budget's creation; 0 has passed at the first look
  const volatile int32_t* cancel;  // non-zero ends the budget; may be null
};

// Sized in docs/robustness.md: about a second of this machine's work, and
// far above every drawing of the corpus and the large legitimate drawings.
// The memory beyond the raster: a 32-bit host shares 2 GB of address space
// with everything else. The deadline is a backstop for what nothing charges.
constexpr BudgetLimits kThumbnailLimits = {
    64ull << 20,
    sizeof(void*) == 4 ? 256ull << 20 : 1024ull << 20,
    30000,
    nullptr,
};

struct DocumentBudget {
  dorpane_budget_t counts;
  dorpane_budget_t* previous;

  explicit DocumentBudget(const BudgetLimits& limits = kThumbnailLimits);
  ~DocumentBudget();
  DocumentBudget(const DocumentBudget&) = delete;
  DocumentBudget& operator=(const DocumentBudget&) = delete;
};

// The raster of width x height pixels is allowed on top of the caps: its
// bytes, and RasterWorkUnits for the work the library charges for clearing it.
void AllowRaster(int32_t width, int32_t height);
uint64_t RasterWorkUnits(int32_t width, int32_t height);
