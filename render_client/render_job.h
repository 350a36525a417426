// One render of a document's bytes, run by the worker behind
// render_requests.h: in a renderer process when one can run, else in this
// process through the same pipeline and budget.
#pragma once

#include <windows.h>

#include <cstdint>

#include "raster/pipeline.h"
#include "raster/render_buffer.h"
#include "render_client/document_bytes.h"

// How far a job has got toward knowing whether its file is a drawing.
enum class JobStage : int32_t {
  kHandingOver,  // on its way to a renderer
  kParsing,      // a renderer has taken it, or the pipeline began here
  kParsed,       // its document parsed into a drawing, which is being drawn
};

struct RenderJob {
  const DocumentBytes* bytes;
  int32_t boxWidth;
  int32_t boxHeight;
  Backdrop backdrop;
  BudgetClass budgetClass;
  volatile int32_t* cancel;  // set by another thread to end the render
  // Told of each stage the job reaches, on the job's thread; may be null.
  void (*reached)(void* context, JobStage stage);
  void* context;
};

struct RenderOutcome {
  PipelineStatus status;
  HBITMAP bitmap;  // 24-bit top-down DIB section when drawn, else null
  FittedSize size;
};

// What a document keeps between its jobs: the in-process parse and the
// library's pixels (so that a zoom step neither parses nor allocates), and
// the renderer that holds the document's parse.
struct JobState {
  KeptDocument kept;
  RenderBuffer buffer;
  struct RendererLease* renderer;  // null until a renderer has served it
};

RenderOutcome RunRenderJob(const RenderJob& job, JobState& state);
// Lets go of what the document kept, in this process and in its renderer.
void ReleaseJobState(JobState& state);
