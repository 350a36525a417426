#include "render_client/in_process_render.h"

#include "raster/render.h"

RenderOutcome RunInProcess(const RenderJob& job, JobState& state) {
  const PipelineRequest request = {job.bytes->data, job.bytes->length, job.boxWidth,
                                   job.boxHeight,   job.backdrop,      job.budgetClass,
                                   job.cancel,      &state.kept};
  const FittedRaster raster = RenderBitmap(request, &state.buffer);
  return {raster.status, raster.bitmap, {raster.width, raster.height}};
}
