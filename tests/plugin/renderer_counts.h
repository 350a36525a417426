// Handle and thread counts of the test process that allow for the
// renderers the plug-in started since: they are the module's, bounded, and
// kept for the next request.
#pragma once

#include <windows.h>

#include "../renderer/renderer_processes.h"
#include "../windows/process_counts.h"

// What the plug-in holds for each renderer it keeps: the process, its job,
// the control section, the request and done events, and the thumbnails'
// kept pixel section. The renderers are the module's, shared by every
// window, and the pool grows when a request comes while the others still
// finish a cancelled one.
constexpr int kHandlesPerRenderer = 6;

// Handles that may come and go between two counts without belonging to a
// window: Wine's own, made on first use of a path. Fewer than the cycles a
// test runs, so a leak in one of them still shows.
constexpr int kSpareHandles = 4;

// Polls, for up to a minute, until the threads are back to threads and the
// handles to handles plus those of the renderers started since, or fewer:
// a leak grows with every cycle.
inline bool CountsReturnToWithRenderers(int threads, int handles, size_t renderers) {
  for (int wait = 0; wait < 6000; ++wait) {
    const int started = static_cast<int>(RendererProcessIds().size()) - static_cast<int>(renderers);
    if (ThreadCount() <= threads &&
        HandleCount() <= handles + kHandlesPerRenderer * started + kSpareHandles) {
      return true;
    }
    Sleep(10);
  }
  return false;
}
