// Where a job runs: in a renderer process, or nowhere. A renderer that cannot
// start is no reason to draw in the host: the file then shows as unavailable,
// with the reason, and the next request tries a start again.
#include "render_client/render_job.h"

#include "render_client/renderer_pool.h"

RenderResult RunRenderJob(const RenderJob& job, JobState& state) {
  return RenderWithRenderer(job, state);
}

void ReleaseJobState(JobState& state) { ReleaseRendererLease(state.renderer); }
