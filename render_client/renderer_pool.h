// Up to kRenderers renderer processes shared by every document of the
// plug-in. A render takes a renderer of its own for as long as it runs (the
// lock is held only to pick one), so thumbnails asked for on several host
// threads draw in parallel; a fifth waits for one to be free.
//
// A watchdog follows each request until the renderer answers:
// - the renderer dies (a crash), its committed memory passes the cap, or it
//   outlives the budget's own deadline by kDeadlineGrace: it is ended and
//   replaced, and the file (its bytes' key) is refused while the host runs,
//   in this mode and in process;
// - the caller's cancel flag is copied into the renderer's control block,
//   where its budget reads it; a renderer that has not stopped kCancelGrace
//   later is ended and replaced, and the file is not refused for that (the
//   user zoomed on, say).
// Deaths in a row delay the next start (renderer_policy.h). A start that
// fails (the program missing, its sandbox not made) fails the request with
// its reason, and is tried again after a back-off: no file is ever drawn
// in the host's process.
#pragma once

#include "render_client/render_job.h"

constexpr int kRenderers = 4;
constexpr uint32_t kCancelGraceMilliseconds = 500;
constexpr uint32_t kDeadlineGraceMilliseconds = 2000;

// The memory cap per renderer: 2 GB for the 64-bit renderer, 1 GB for the
// 32-bit one. The environment variable DORPANE_RENDERER_MEMORY_CAP_MB, read
// at each request, sets another (the tests' small one).
uint64_t RendererMemoryCap();

// The outcome of a job, which includes a refused file (failed without a
// render), every way a renderer can end, and no renderer at all (with the
// reason).
RenderOutcome RenderWithRenderer(const RenderJob& job, JobState& state);
// Tells the renderer that keeps the document's parse to let go of it, if it
// is idle, and frees the lease. Null is allowed.
void ReleaseRendererLease(RendererLease*& lease);
// Ends every renderer and closes their jobs: the module is going.
void EndRenderers();
