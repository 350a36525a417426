// How a render ended, one enum from the pipeline through the renderer's
// answer to the viewer and the thumbnail, and the one result that carries
// it. Platform-free: the pipeline, the renderer program, the plug-in's
// client and the native tests all speak it.
//
//   pipeline (RunPipeline) ──► renderer writes RenderEnd as an int32_t
//                                 │
//   client: RenderEndFromWire ◄───┘ (anything but a pipeline ending is the
//          │                          renderer lying: kRendererEnded)
//          ├ adds what only the host sees: a refused file, a renderer that
//          │ ended, none that could run (kRendererMissing ... kRendererMismatch)
//          ▼
//   viewer / thumbnail: kDrawn shows the bitmap, kCancelled is no answer,
//   every other ending shows "SVG unavailable" (the no-renderer ones with
//   a line saying why).
#pragma once

#include <cstdint>

#include "raster/fit.h"

enum class RenderEnd : int32_t {
  // What the pipeline ends with, in a renderer or in process; these values
  // travel in the renderer's answer.
  kDrawn = 0,
  kNotADrawing = 1,  // the bytes do not decode or parse, or the drawing has no size
  kEmptyFit = 2,     // the fitted size is below one pixel
  kOverBudget = 3,   // the budget's work, memory or deadline ran out
  kCancelled = 4,    // the cancel flag was set
  kNoMemory = 5,     // no memory for the raster (or, in the host, for its bitmap)
  // What only the host sees.
  kRefused = 6,        // the file ended renderers before: not drawn again
  kRendererEnded = 7,  // the renderer died, was ended by the watchdog, or lied
  // No renderer could run, and why (the viewer's second line).
  kRendererMissing = 8,     // no renderer program beside the plug-in
  kRendererNotStarted = 9,  // it did not start, or ended before it served
  kSandboxFailed = 10,      // its restricted token, job or limits could not be made
  kSandboxUnverified = 11,  // it did not confirm that it runs restricted
  kRendererMismatch = 12,   // it speaks another version of the protocol
};

// The last ending a renderer may report.
constexpr RenderEnd kLastPipelineEnd = RenderEnd::kNoMemory;

// True for the endings that say no renderer could run.
constexpr bool NoRendererRan(RenderEnd end) {
  return end >= RenderEnd::kRendererMissing && end <= RenderEnd::kRendererMismatch;
}

struct RenderOutcome {
  RenderEnd end;
  FittedSize size;  // valid from the fit on, even when drawing fails after it; else 0 x 0
  uint64_t work;    // units the parse and the draw were charged (in process only; else 0)
};
