// Where a job runs: in a renderer process when one can run, so that no file
// can take the host down; in this process, through the same pipeline and
// budget, when the renderer program is missing or cannot start. A file that
// ended a renderer is refused in both.
#include "render_client/render_job.h"

#include "render_client/in_process_render.h"
#include "render_client/renderer_pool.h"

RenderOutcome RunRenderJob(const RenderJob& job, JobState& state) {
  RenderOutcome outcome = {};
  if (RenderWithRenderer(job, state, outcome)) return outcome;
  if (job.reached) job.reached(job.context, JobStage::kParsing);
  return RunInProcess(job, state);
}

void ReleaseJobState(JobState& state) {
  state.kept = KeptDocument();
  ReleaseRenderBuffer(state.buffer);
  ReleaseRendererLease(state.renderer);
}
