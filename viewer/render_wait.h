// How long a view change waits, inside the message that asked for it, for
// its render: a render done by then is shown at once, with no scaled
// picture in between, so ordinary drawings look as if drawn in the message.
// A drawing whose renders take longer gains nothing from the wait and would
// only hold the host's thread: when the window's last finished render,
// scaled by the number of pixels, would not be done in time, the message
// returns at once and the scaled picture shows.
#pragma once

#include <cstdint>

// At most this long; the first render of a window, with nothing to go by,
// waits this long.
constexpr uint32_t kShowAtOnceMs = 50;

// How long ListLoadNextW waits, inside the call, to learn whether the new
// file is a drawing (file_renders.h, WaitForParseVerdict): a parse gets
// what a view change gets, kShowAtOnceMs, counted from when the parse
// begins; the hand-over to a renderer before it, a few calls when one is
// idle, gets up to kHandOverWaitMs, enough for a renderer to start. A
// bound that passes only leaves the answer "still rendering", never "not a
// drawing".
constexpr uint32_t kHandOverWaitMs = 2000;

// The last finished render of the window: how long it took from when a
// renderer took it (RenderResult), for how many pixels (0 when none has
// finished yet).
struct RenderHistory {
  uint32_t milliseconds;
  uint64_t pixels;
};

// kShowAtOnceMs, or 0 when the history says a render of pixels will not be
// done within it.
uint32_t ShowAtOnceWait(const RenderHistory& last, uint64_t pixels);
