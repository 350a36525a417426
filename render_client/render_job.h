// One render of a document's bytes, as the worker behind file_renders.h
// or a thumbnail on the host's thread hands it to the renderer pool
// (renderer_pool.h): always drawn in a renderer process, never in the
// host's. When no renderer can run, the ending says why.
#pragma once

#include <windows.h>

#include <cstdint>

#include "raster/fit.h"
#include "raster/pipeline.h"
#include "render_client/file_bytes.h"
#include "render_client/file_renders.h"

// How far a job has got toward knowing whether its file is a drawing.
enum class JobStage : int32_t {
  kHandingOver,  // on its way to a renderer
  kParsing,      // a renderer has taken it, or the pipeline began here
  kParsed,       // its document parsed into a drawing, which is being drawn
};

struct RenderJob {
  const FileBytes* bytes;
  int32_t boxWidth;
  int32_t boxHeight;
  Backdrop backdrop;
  BudgetClass budgetClass;
  volatile int32_t* cancel;  // set by another thread to end the render
  // Told of each stage the job reaches, on the job's thread; may be null.
  void (*reached)(void* context, JobStage stage);
  void* context;
};

// What a document keeps between its jobs: the renderer that holds the
// document's parse (so that a zoom step does not parse again).
struct JobState {
  struct RendererLease* renderer;  // null until a renderer has served it
};
