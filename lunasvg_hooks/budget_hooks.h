/* The document budget that our lunasvg patches (cmake/lunasvg-patches/) charge
 * where the library and plutovg do the work. The library names what it did
 * (a kind and a count) and asks whether the budget still holds; what each
 * kind costs, the record sizes held and the nesting limits are ours
 * (budget_costs.cpp), so tuning one recuts no patch. Plain C, since plutovg
 * is C; raster/document_budget.h makes a budget current for one document.
 *
 * One budget is current per thread: the load and the render of a document
 * run on its caller's thread, so a charge made anywhere reaches it without
 * passing it through the library's calls. Once a bound is passed (work,
 * bytes held, the deadline on a monotonic clock, a cancel flag set by
 * another thread or process) the budget stays spent: C code stops early and
 * C++ code throws. With no current budget nothing is counted. */
#ifndef DORPANE_BUDGET_HOOKS_H
#define DORPANE_BUDGET_HOOKS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What the library charges work for; each charge passes how many. */
typedef enum dorpane_work {
  DORPANE_WORK_ELEMENT,          /* an element created (allocated, built, laid out, freed) */
  DORPANE_WORK_VALUE_BYTES,      /* an attribute value set, by its bytes (parsed as set) */
  DORPANE_WORK_TEXT_BYTES,       /* a run of text kept or scanned, by its bytes */
  DORPANE_WORK_COPIED_BYTES,     /* declaration values copied for one more selector */
  DORPANE_WORK_COMPARED_BYTES,   /* bytes compared by an attribute selector */
  DORPANE_WORK_RULE_COPY,        /* a rule's copy for one selector, by its declarations */
  DORPANE_WORK_SELECTOR,         /* a simple selector tried, by its parts */
  DORPANE_WORK_FONT_LOOKUP,      /* a font family looked up, by the bytes of its name */
  DORPANE_WORK_STEP,             /* a step through siblings, ancestors or a reference chain */
  DORPANE_WORK_GRADIENT_STOPS,   /* a gradient's stops collected, by its children */
  DORPANE_WORK_LAYOUT,           /* an element laid out */
  DORPANE_WORK_DRAW,             /* an element drawn (a render state) */
  DORPANE_WORK_PATH_POINTS,      /* points of a path handed to the scan converter */
  DORPANE_WORK_OUTLINE_POINTS,   /* points of the converted outline */
  DORPANE_WORK_EDGE_PIXELS,      /* pixels its edges travel inside the clip box */
  DORPANE_WORK_CELL_STEPS,       /* steps through a row's cells in the scan converter */
  DORPANE_WORK_COVERED_PIXELS,   /* pixels the spans cover, blended once */
  DORPANE_WORK_STROKE_POINTS,    /* points the stroker offsets, joins and caps */
  DORPANE_WORK_DASH_END,         /* a dash end added to a dashed path */
  DORPANE_WORK_SURFACE_PIXELS,   /* pixels of a surface made, cleared and composited */
  DORPANE_WORK_DECODED_PIXELS,   /* pixels an embedded image decodes to */
  DORPANE_WORK_SHAPED_CHARACTERS, /* characters of a text run shaped */
  DORPANE_WORK_SHAPED_GLYPHS,    /* glyphs a shaped run came out as */
  DORPANE_WORK_GLYPH_OUTLINES,   /* glyphs whose outlines are drawn */
  DORPANE_WORK_KINDS
} dorpane_work;

/* The library's records held against the memory bound, apart from the text
 * they copy, which is held by its bytes. */
typedef enum dorpane_record {
  DORPANE_RECORD_ELEMENT,
  DORPANE_RECORD_ATTRIBUTE,
  DORPANE_RECORD_DECLARATION,
  DORPANE_RECORD_RULE,
  DORPANE_RECORD_KINDS
} dorpane_record;

typedef enum dorpane_limit {
  DORPANE_LIMIT_TREE_DEPTH,    /* elements nested in the markup: the parser refuses more */
  DORPANE_LIMIT_BUILD_DEPTH,   /* nested building and cloning (the markup and <use> clones) */
  DORPANE_LIMIT_RENDER_DEPTH,  /* nested render states: the tree and every reference followed */
  DORPANE_LIMIT_KINDS
} dorpane_limit;

typedef struct dorpane_budget {
  uint64_t work;                 /* work units left */
  uint64_t memory;               /* bytes the library may still hold */
  uint64_t started;              /* monotonic milliseconds when the budget was filled */
  uint32_t milliseconds;         /* time allowed from started; 0 is passed at the first look */
  const volatile int32_t* cancel; /* nonzero ends the budget; may be NULL */
  uint32_t countdown;            /* charges until the clock is read again */
  uint32_t depth;                /* current depth of nested building and cloning */
  int spent;                     /* nonzero once a bound was passed */
} dorpane_budget_t;

/* Fills a budget. The cancel flag is read without a lock at every charge, so
 * it may live in memory shared with the thread or process that sets it. */
void dorpane_budget_init(dorpane_budget_t* budget, uint64_t work, uint64_t memory,
                         uint32_t milliseconds, const volatile int32_t* cancel);

/* Makes budget (or none, for NULL) current on this thread; returns the previous one. */
dorpane_budget_t* dorpane_budget_swap(dorpane_budget_t* budget);
dorpane_budget_t* dorpane_budget_current(void);

/* The units count items of a kind cost. */
uint64_t dorpane_work_units(dorpane_work kind, uint64_t count);

/* Charges count items of a kind; false once the current budget is spent. */
bool dorpane_budget_charge(dorpane_work kind, uint64_t count);

/* Charges units already counted (what the filter engine reports spent). */
bool dorpane_budget_charge_units(uint64_t units);

/* The pixels the edges of a converted outline travel inside the clip box,
 * which the scan converter's work grows with (DORPANE_WORK_EDGE_PIXELS).
 * points holds count (x, y) pairs in 26.6 fixed point, as plutovg's outlines
 * do; clip is the box's x, y, width and height in pixels, or NULL for none.
 * Points are clamped into the box first, so geometry far outside costs
 * little. */
uint64_t dorpane_edge_pixels(const long* points, int count, const float* clip);

/* The bytes one record of a kind is held for. */
uint64_t dorpane_record_bytes(dorpane_record kind);

/* Holds bytes against the current budget; false (nothing held) once spent. */
bool dorpane_budget_hold(uint64_t bytes);

/* Gives back bytes held against budget, when it is still the current one. */
void dorpane_budget_release(dorpane_budget_t* budget, uint64_t bytes);

/* True when the current budget is spent; spend ends it. */
bool dorpane_budget_spent(void);
void dorpane_budget_spend(void);

/* One level of nested building or cloning: false (and the budget spent)
 * past the limit. leave undoes an enter that returned true. */
bool dorpane_budget_enter(void);
void dorpane_budget_leave(dorpane_budget_t* budget);

uint32_t dorpane_limit_of(dorpane_limit kind);

#ifdef __cplusplus
}
#endif

#endif
