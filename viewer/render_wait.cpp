#include "viewer/render_wait.h"

uint32_t ShowAtOnceWait(const RenderHistory& last, uint64_t pixels) {
  if (last.pixels == 0) return kShowAtOnceMs;
  // In double: milliseconds times pixels can pass 64 bits at 8192 x 8192.
  const double expected =
      static_cast<double>(last.milliseconds) * static_cast<double>(pixels) /
      static_cast<double>(last.pixels);
  return expected <= kShowAtOnceMs ? kShowAtOnceMs : 0;
}
