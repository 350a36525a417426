// How long a view change waits for its render, from the window's last one.
#include "viewer/render_wait.h"

#include <gtest/gtest.h>

namespace {

TEST(ShowAtOnceWait, WaitsUnlessTheLastRenderSaysItWillNotBeDoneInTime) {
  const struct {
    const char* what;
    RenderHistory last;
    uint64_t pixels;
    uint32_t wait;
  } cases[] = {
      {"no render finished yet", {0, 0}, 1920 * 1080, kShowAtOnceMs},
      {"a quick drawing", {3, 1920 * 1080}, 1920 * 1080, kShowAtOnceMs},
      {"a slow drawing", {200, 1920 * 1080}, 1920 * 1080, 0},
      {"just in time", {50, 1000}, 1000, kShowAtOnceMs},
      {"just too late", {51, 1000}, 1000, 0},
      // 40 ms at 1000 pixels: 1.21 times the pixels (a notch in) is 48 ms,
      // 1.44 times (two) 58 ms.
      {"a notch in", {40, 1000}, 1210, kShowAtOnceMs},
      {"two notches in", {40, 1000}, 1440, 0},
      {"slow, but much smaller now", {200, 8192ull * 8192}, 1920 * 1080, kShowAtOnceMs},
      {"no overflow at the largest size", {120000, 1}, 8192ull * 8192, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShowAtOnceWait(c.last, c.pixels), c.wait) << c.what;
  }
}

}  // namespace
