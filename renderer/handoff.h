// How the client and a renderer hand a request and its answer to each other
// through the control block (renderer_protocol.h). Under Wine every wait on
// an event and every SetEvent is a request to the wineserver, and a side
// that slept must be woken by the scheduler: tens to hundreds of
// microseconds each, several times a small render's overhead
// (tools/bench/platform_costs). So the side that waits spins on the other's
// counter for a short while first; only then does it say that it sleeps and
// sleep on its event, and the other side sets the event only when told so.
//
// Each flag and each counter is written by one side and read by the other,
// in opposite order (a store, a full barrier, then a load of the other's),
// so at least one side sees the other's write: either the sleeper sees the
// counter move and does not sleep, or the writer sees the flag and sets the
// event. When both see it, the event stays set with nothing behind it; a
// waiter takes that as a spurious wake and looks at the counter again.
#pragma once

#include <windows.h>

#include <cstdint>

inline uint32_t LoadCounter(const volatile uint32_t& counter) {
  return __atomic_load_n(&counter, __ATOMIC_SEQ_CST);
}

inline double HandoffMicroseconds() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return 1e6 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Spins until done() or spinMicroseconds pass; done()'s last answer.
// Yields the processor now and then, so that the other side gets to run on
// a machine with fewer free cores than spinning threads.
template <typename Done>
bool SpinUntil(double spinMicroseconds, Done done) {
  const double until = HandoffMicroseconds() + spinMicroseconds;
  for (int round = 1;; ++round) {
    if (done()) return true;
    if (round % 64 != 0) {
      YieldProcessor();
    } else if (HandoffMicroseconds() < until) {
      SwitchToThread();
    } else {
      return done();
    }
  }
}

// Publishes a new counter value, then wakes the other side if it sleeps.
inline void PublishCounter(volatile uint32_t& counter, uint32_t value,
                           const volatile int32_t& otherAsleep, HANDLE otherEvent) {
  __atomic_store_n(&counter, value, __ATOMIC_SEQ_CST);
  if (__atomic_load_n(&otherAsleep, __ATOMIC_SEQ_CST)) SetEvent(otherEvent);
}

// Says this side sleeps, then, unless done() meanwhile, waits on the handles
// for up to milliseconds. WaitForMultipleObjects's answer, or WAIT_OBJECT_0
// when done() held without a wait.
template <typename Done>
DWORD SleepUnless(volatile int32_t& asleep, Done done, const HANDLE* handles, DWORD count,
                  DWORD milliseconds) {
  __atomic_store_n(&asleep, 1, __ATOMIC_SEQ_CST);
  const DWORD woken =
      done() ? WAIT_OBJECT_0 : WaitForMultipleObjects(count, handles, FALSE, milliseconds);
  __atomic_store_n(&asleep, 0, __ATOMIC_SEQ_CST);
  return woken;
}
