// The current budget of each thread and its bounds (interface in
// budget_hooks.h). The cancel flag is read at every charge; the clock,
// monotonic so that neither the process's age nor a change of the system
// time moves the deadline, once per 1024 charges.
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "lunasvg_hooks/budget_hooks.h"

namespace {

// Counts work, held memory and nesting down against whichever budget its caller has made current
// on the thread. A budget is filled first, swapped in for the load or render, then swapped out by
// putting the previous pointer back. A refusal by any bound sets the same spent mark, which only a
// new fill clears, so later charges and holds fail too.
constexpr uint32_t kChargesPerClockRead = 1024;

thread_local dorpane_budget_t* current_budget = nullptr;

uint64_t MonotonicMilliseconds() {
#ifdef _WIN32
  return GetTickCount64();
#else
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
#endif
}

// With a fresh countdown of 1024, the first 1023 charges return early and the 1024th reads the
// clock, so even a limit of 0 milliseconds passes until then.
bool PastDeadline(dorpane_budget_t* budget) {
  if (--budget->countdown > 0) return false;
  budget->countdown = kChargesPerClockRead;
  return MonotonicMilliseconds() - budget->started >= budget->milliseconds;
}

bool Cancelled(const dorpane_budget_t* budget) {
  return budget->cancel != nullptr && *budget->cancel != 0;
}

}  // namespace

extern "C" {

void dorpane_budget_init(dorpane_budget_t* budget, uint64_t work, uint64_t memory,
                         uint32_t milliseconds, const volatile int32_t* cancel) {
  budget->work = work;
  budget->memory = memory;
  budget->started = MonotonicMilliseconds();
  budget->milliseconds = milliseconds;
  budget->cancel = cancel;
  budget->countdown = kChargesPerClockRead;
  budget->depth = 0;
  budget->spent = 0;
}

dorpane_budget_t* dorpane_budget_swap(dorpane_budget_t* budget) {
  dorpane_budget_t* previous = current_budget;
  current_budget = budget;
  return previous;
}

dorpane_budget_t* dorpane_budget_current(void) { return current_budget; }

bool dorpane_budget_charge_units(uint64_t units) {
  dorpane_budget_t* budget = current_budget;
  if (budget == nullptr) return true;
  // Comparing before subtracting keeps the unsigned count from wrapping: with 10 units left, a
  // charge of 10 passes and leaves 0, while 11 is refused and takes nothing.
  if (budget->spent || units > budget->work || Cancelled(budget) || PastDeadline(budget)) {
    budget->spent = 1;
    return false;
  }
  budget->work -= units;
  return true;
}

bool dorpane_budget_charge(dorpane_work kind, uint64_t count) {
  return current_budget == nullptr || dorpane_budget_charge_units(dorpane_work_units(kind, count));
}

bool dorpane_budget_hold(uint64_t bytes) {
  dorpane_budget_t* budget = current_budget;
  if (budget == nullptr) return true;
  if (budget->spent || bytes > budget->memory) {
    budget->spent = 1;
    return false;
  }
  budget->memory -= bytes;
  return true;
}

void dorpane_budget_release(dorpane_budget_t* budget, uint64_t bytes) {
  // The pointer is compared before it is followed, so a budget no longer current is left
  // untouched.
  if (budget != nullptr && budget == current_budget) budget->memory += bytes;
}

bool dorpane_budget_spent(void) { return current_budget != nullptr && current_budget->spent != 0; }

void dorpane_budget_spend(void) {
  if (current_budget != nullptr) current_budget->spent = 1;
}

bool dorpane_budget_enter(void) {
  dorpane_budget_t* budget = current_budget;
  if (budget == nullptr) return true;
  // At a limit of 512 the 513th nested level is refused with depth unchanged, so a refused enter
  // must have no leave.
  if (budget->depth >= dorpane_limit_of(DORPANE_LIMIT_BUILD_DEPTH)) {
    budget->spent = 1;
    return false;
  }
  ++budget->depth;
  return true;
}

void dorpane_budget_leave(dorpane_budget_t* budget) {
  if (budget != nullptr) --budget->depth;
}

}  // extern "C"
