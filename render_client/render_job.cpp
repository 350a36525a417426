// Where a job runs. Only this process for now; the renderer process is
// chosen here once it can run.
#include "render_client/render_job.h"

#include "render_client/in_process_render.h"

RenderOutcome RunRenderJob(const RenderJob& job, JobState& state) {
  return RunInProcess(job, state);
}

void ReleaseJobState(JobState& state) {
  state.kept = KeptDocument();
  ReleaseRenderBuffer(state.buffer);
}
