// A render job run in this process, on the calling thread, through the same
// pipeline and budget a renderer process runs: the backend when no renderer
// can run. The document's parse is kept in the job state for its next job.
#pragma once

#include "render_client/render_job.h"

RenderOutcome RunInProcess(const RenderJob& job, JobState& state);
