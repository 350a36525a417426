// The Windows end of the raster pipeline (pipeline.h): a file or its bytes
// in, an opaque 24-bit bitmap out.
//
// A call keeps no state of its own (a caller's RenderBuffer and kept
// document aside), so it may run on any thread. Files come from anywhere, so
// the bytes are decoded first (gzip .svgz, byte-order marks, UTF-16;
// decode.h), each load and render runs inside the document's work and memory
// budget (document_budget.h, budget_class.h), only data: images are drawn,
// and every call ends in bounded time on a 1 MB stack with a bitmap or none.
// Paths longer than MAX_PATH are opened in their \\?\ form.
// The returned bitmap is a DIB section, 24 bits per pixel, top-down, rows
// padded to 4 bytes, composited onto the backdrop (white unless the caller
// asks otherwise). It belongs to the caller.
#pragma once

#include <windows.h>

#include <cstdint>

#include "raster/composite.h"
#include "raster/pipeline.h"
#include "raster/render_buffer.h"

// A render's result: the bitmap, or null when anything failed, with the
// size fitted for it (0 x 0 when the drawing never got as far as a size)
// and how the render ended.
struct FittedRaster {
  HBITMAP bitmap;
  int32_t width;
  int32_t height;
  PipelineStatus status;
};

// A top-down 24-bit DIB section of width x height, on the section memory's
// bytes from offset 0 when memory is given, else on memory of its own; its
// rows start at *pixels. Null when it cannot be made.
HBITMAP CreateBgrSection(int32_t width, int32_t height, HANDLE memory, void** pixels);

// A caller's RenderBuffer (render_buffer.h; the viewer, whose every zoom
// step renders anew) is drawn into; a render larger than 4096 x 4096 frees
// it and goes without (see below).

// Renders the file at path fitted into boxWidth x boxHeight, keeping the
// drawing's aspect ratio, each side capped at 8192 first, within the
// thumbnail's budget. Never throws.
FittedRaster RenderFittedBitmap(const wchar_t* path, int32_t boxWidth, int32_t boxHeight,
                                const Backdrop& backdrop = kWhiteBackdrop,
                                RenderBuffer* buffer = nullptr);

// The pipeline's rows in a new DIB section. With a buffer, the library draws
// into it (see RenderBuffer); without, into memory the call frees. A raster
// larger than 4096 x 4096 goes, either way, into a section of memory that the
// pass turns into the DIB's rows in place, so that the library's bitmap and
// the DIB are never held at once. Never throws.
FittedRaster RenderBitmap(const PipelineRequest& request, RenderBuffer* buffer);
