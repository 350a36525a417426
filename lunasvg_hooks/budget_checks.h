// The document budget as lunasvg's C++ code charges it (budget_hooks.h has
// the charges themselves): a spent budget ends the load or render with
// budget_exceeded, a std::length_error, which the caller catches as any
// other failure of the library, so no partial document or picture comes
// out; nesting is counted for as long as a guard lives. In the library's
// namespace, since our patches call these from its code as its own; included
// through the library's source/svgbudget.h (0007-budget-document), used by
// 0008-nesting-limits and 0030-reference-bounding-boxes too.
#pragma once

#include <stdexcept>

#include "lunasvg_hooks/budget_hooks.h"

namespace lunasvg {

class budget_exceeded : public std::length_error {
 public:
  budget_exceeded() : std::length_error("document budget spent") {}
};

inline void chargeWork(dorpane_work kind, unsigned long long count) {
  if (!dorpane_budget_charge(kind, count)) throw budget_exceeded();
}

inline void holdMemory(unsigned long long bytes) {
  if (!dorpane_budget_hold(bytes)) throw budget_exceeded();
}

// Charges one more copy of a rule's declarations (their count and the bytes
// of their values), as each selector of a rule gets its own, and holds it;
// returns the bytes held, which the caller gives back once the copies are
// applied.
inline unsigned long long holdRuleCopy(unsigned long long declarations, unsigned long long valueBytes) {
  chargeWork(DORPANE_WORK_RULE_COPY, declarations);
  chargeWork(DORPANE_WORK_COPIED_BYTES, valueBytes);
  const unsigned long long bytes = dorpane_record_bytes(DORPANE_RECORD_RULE) +
                                   declarations * dorpane_record_bytes(DORPANE_RECORD_DECLARATION) + valueBytes;
  holdMemory(bytes);
  return bytes;
}

// After a call into plutovg, which stops early but cannot throw.
inline void checkBudget() {
  if (dorpane_budget_spent()) throw budget_exceeded();
}

// Charges one element drawn, by a render state `depth` deep: the chain of
// states, through the tree and every reference followed, stays short
// enough for a 1 MB stack.
inline void chargeRenderState(int depth) {
  if (depth > int(dorpane_limit_of(DORPANE_LIMIT_RENDER_DEPTH))) throw budget_exceeded();
  chargeWork(DORPANE_WORK_DRAW, 1);
}

// Counts one level of building or cloning for as long as it lives.
class BudgetDepth {
 public:
  BudgetDepth() : budget_(dorpane_budget_current()) {
    if (!dorpane_budget_enter()) throw budget_exceeded();
  }
  ~BudgetDepth() { dorpane_budget_leave(budget_); }
  BudgetDepth(const BudgetDepth&) = delete;
  BudgetDepth& operator=(const BudgetDepth&) = delete;

 private:
  dorpane_budget_t* budget_;
};

// Counts one reference followed while measuring a bounding box (the clip
// path or mask of a clip path or mask, the markers inside a marker), which
// recurses without a render state: refused past the render depth limit,
// budget or none, so that a long chain of references cannot overflow the
// stack.
class ReferenceDepth {
 public:
  ReferenceDepth() {
    if (++depth_ > dorpane_limit_of(DORPANE_LIMIT_RENDER_DEPTH)) {
      --depth_;
      dorpane_budget_spend();
      throw budget_exceeded();
    }
  }
  ~ReferenceDepth() { --depth_; }
  ReferenceDepth(const ReferenceDepth&) = delete;
  ReferenceDepth& operator=(const ReferenceDepth&) = delete;

 private:
  static inline thread_local uint32_t depth_ = 0;
};

}  // namespace lunasvg
