// The work and memory one document may cost the library, counted where the
// library does the work (the patched lunasvg and plutovg; see
// cmake/lunasvg-patches/0007-work-budget.patch).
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
// with an exception, so no bitmap comes out. A wall-clock backstop, read at
// the same points, ends what nothing else would; tests rely on the counted
// budget only.
#pragma once

#include <plutovg.h>

#include <cstdint>

// Sized in docs/robustness.md: about a second of this machine's work, and
// far above every drawing of the corpus and the large legitimate drawings.
constexpr uint64_t kDocumentWorkUnits = 64ull << 20;
// Memory the library may hold for one document beyond the raster itself:
// a 32-bit host shares 2 GB of address space with everything else.
constexpr uint64_t kDocumentMemoryBytes = sizeof(void*) == 4 ? 256ull << 20 : 1024ull << 20;
constexpr unsigned kDocumentSeconds = 30;

struct DocumentBudget {
  plutovg_budget_t counts;
  plutovg_budget_t* previous;

  DocumentBudget();
  ~DocumentBudget();
  DocumentBudget(const DocumentBudget&) = delete;
  DocumentBudget& operator=(const DocumentBudget&) = delete;
};

// Charges work to this thread's current budget, for code outside the
// library that does work on the document's behalf. False once spent (the
// caller then gives up); true when no budget is current.
bool ChargeDocumentWork(uint64_t units);

// The raster of width x height pixels is allowed on top of the caps: its
// bytes, and the work the library charges for clearing it.
void AllowRaster(int32_t width, int32_t height);
