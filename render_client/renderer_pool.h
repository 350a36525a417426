// Up to kRenderers renderer processes shared by every document of the
// plug-in: which renderer draws what, and what a renderer's end says of a
// file. The protocol with each renderer is renderer_link.h's; this module
// holds the slots and the policy.
//
// A render takes a renderer of its own for as long as it runs (the lock is
// held only to look and pick), so thumbnails asked for on several host
// threads draw in parallel; a fifth waits, on a condition variable, for
// one to be free. A viewer's document owns a renderer that has drawn no
// other file, ended when the document goes (its picture is the renderer's
// pixel section); thumbnails are copied into bitmaps of this process's own.
//
// Shared renderers are started ahead, on a thread of their own: when a
// request finds none idle, and at once after one was recycled or found
// ended, so that the next benign request does not wait for a start. A
// thumbnail on the host's thread (RenderOnThisThread) never starts one
// itself; a viewer's worker starts its own renderer.
//
// Nothing the renderer writes is trusted: request numbers are counted in
// the link, memory is what the system reports for the process, time is this
// process's clock, and each answer field is read once and checked. A
// watchdog follows each request until the renderer answers:
// - the process ends, or its committed memory passes the cap: it is ended
//   (if it still runs) and the job tried again on a fresh renderer; a file
//   is refused (its SHA-256, while the host runs) once it has ended two
//   renderers that had drawn no other file;
// - it outlives the budget's own deadline by kDeadlineGrace, or has not
//   stopped kCancelGrace after the caller's cancel flag was copied into its
//   control block: it is ended, and the file refused if that renderer had
//   drawn no other file (work that cannot be cancelled is the file's own).
// Renderers are replaced after any failure, after 64 documents, and once
// their memory after an answer passes half the cap. Only starts that fail
// (the program missing, its sandbox not made, no answer to a request
// without a document) delay the next start (renderer_policy.h). While that
// delay runs and no renderer runs, requests fail at once with the start's
// reason: no file is ever drawn in the host's process.
#pragma once

#include "render_client/render_job.h"

constexpr int kRenderers = 4;

// The memory cap per renderer: 2 GB for the 64-bit renderer, 1 GB for the
// 32-bit one. The environment variable DORPANE_RENDERER_MEMORY_CAP_MB, read
// at each request, sets another (the tests' small one).
uint64_t RendererMemoryCap();

// The result of a job, whose ending (render_outcome.h) also tells a
// refused file (kRefused, without a render), a renderer that ended with
// it or lied (kRendererEnded), and no renderer at all (why). Waits as long
// as the job's cancel flag allows.
RenderResult RenderWithRenderer(const RenderJob& job, JobState& state);
// The same for a thumbnail, on the caller's thread, which it holds for at
// most about milliseconds: a render still running then is cancelled and
// comes back kCancelled, and the rest of its watch (and what it says of
// the file) runs on a thread of its own.
RenderResult RenderOnThisThread(const RenderJob& job, uint32_t milliseconds);
// Tells the renderer that keeps the document's parse to let go of it, if it
// is idle, and frees the lease. Null is allowed.
void ReleaseRendererLease(RendererLease*& lease);
// Wakes requests waiting for a renderer, to look at their cancel flags.
void WakeRendererWaiters();
// Ends every renderer and closes their jobs: the module is going.
void EndRenderers();
