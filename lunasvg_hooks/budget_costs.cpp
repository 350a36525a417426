// What the library's work costs, what its records hold and how deep it may
// nest: the figures behind lunasvg_hooks/budget_hooks.h. A unit is about the
// work of one element's smallest step; docs/robustness.md tells how the
// figures were measured and how the budgets were sized from them. The
// records' bytes are rounded up from their 64-bit sizes and are the same on
// every target, so that a document is counted alike by both builds.
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "lunasvg_hooks/budget_hooks.h"

namespace {

// units = base + count * per / divisor
struct WorkCost {
  uint64_t base;
  uint64_t per;
  uint64_t divisor;
};

constexpr WorkCost kWorkCosts[DORPANE_WORK_KINDS] = {
    // The largest element classes measure about 500 bytes; allocating,
    // building, laying out and freeing one is about 64 smaller steps.
    /* ELEMENT */ {0, 64, 1},
    /* VALUE_BYTES */ {1, 1, 1},
    /* TEXT_BYTES */ {1, 1, 16},
    /* COPIED_BYTES */ {0, 1, 16},
    /* COMPARED_BYTES */ {0, 1, 16},
    /* RULE_COPY */ {1, 1, 1},
    /* SELECTOR */ {1, 1, 1},
    /* FONT_LOOKUP */ {16, 1, 16},
    /* STEP */ {0, 1, 1},
    /* GRADIENT_STOPS */ {1, 1, 1},
    /* LAYOUT */ {0, 1, 1},
    /* DRAW */ {0, 1, 1},
    /* PATH_POINTS */ {0, 1, 1},
    /* OUTLINE_POINTS */ {0, 1, 1},
    /* EDGE_PIXELS */ {0, 1, 1},
    // a step through the cells is a fraction of the other units' work
    /* CELL_STEPS */ {0, 1, 16},
    /* COVERED_PIXELS */ {0, 1, 16},
    /* STROKE_POINTS */ {0, 4, 1},
    // a dash end adds an element and a point to the dashed path, then its
    // share of the stroke
    /* DASH_END */ {0, 32, 1},
    /* SURFACE_PIXELS */ {0, 1, 4},
    /* DECODED_PIXELS */ {0, 1, 1},
    // Shaping a character and drawing a glyph's outline each took about as
    // long as 12 units of the other work (measured on long Arabic and
    // Devanagari runs); a run costs one more.
    /* SHAPED_CHARACTERS */ {1, 12, 1},
    /* SHAPED_GLYPHS */ {0, 1, 1},
    /* GLYPH_OUTLINES */ {0, 12, 1},
};

constexpr uint64_t kRecordBytes[DORPANE_RECORD_KINDS] = {
    /* ELEMENT */ 512,
    /* ATTRIBUTE */ 48,
    /* DECLARATION */ 48,
    /* RULE */ 96,
};

// The markup's nesting; building and cloning (the markup plus the <use>
// clones inside it) and render states (the tree plus every reference
// followed) twice that, so that every recursion over the tree (layout,
// rendering, destruction) stays shallow enough for a 1 MB stack.
constexpr uint32_t kTreeDepth = 256;
constexpr uint32_t kLimits[DORPANE_LIMIT_KINDS] = {kTreeDepth, 2 * kTreeDepth, 2 * kTreeDepth};

// A kind left out of a table would cost nothing, or divide by zero.
constexpr bool EveryKindCosts() {
  for (const WorkCost& cost : kWorkCosts) {
    if (cost.divisor == 0 || (cost.base == 0 && cost.per == 0)) return false;
  }
  for (uint64_t bytes : kRecordBytes) {
    if (bytes == 0) return false;
  }
  return true;
}
static_assert(EveryKindCosts(), "every kind of work and every record has its cost");

long Clamp(long value, long low, long high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

extern "C" uint64_t dorpane_work_units(dorpane_work kind, uint64_t count) {
  const WorkCost& cost = kWorkCosts[kind];
  return cost.base + count * cost.per / cost.divisor;
}

extern "C" uint64_t dorpane_edge_pixels(const long* points, int count, const float* clip) {
  const long x_min = clip ? static_cast<long>(clip[0]) * 64 : LONG_MIN / 2;
  const long y_min = clip ? static_cast<long>(clip[1]) * 64 : LONG_MIN / 2;
  const long x_max = clip ? static_cast<long>(clip[0] + clip[2]) * 64 : LONG_MAX / 2;
  const long y_max = clip ? static_cast<long>(clip[1] + clip[3]) * 64 : LONG_MAX / 2;
  unsigned long long distance = 0;
  long last_x = 0, last_y = 0;
  for (int i = 0; i < count; i++) {
    const long x = Clamp(points[2 * i], x_min, x_max);
    const long y = Clamp(points[2 * i + 1], y_min, y_max);
    if (i > 0) distance += static_cast<unsigned long long>(std::labs(x - last_x) + std::labs(y - last_y));
    last_x = x;
    last_y = y;
  }
  return distance / 64;
}

extern "C" uint64_t dorpane_record_bytes(dorpane_record kind) { return kRecordBytes[kind]; }

extern "C" uint32_t dorpane_limit_of(dorpane_limit kind) { return kLimits[kind]; }
