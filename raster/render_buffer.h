// Memory a caller keeps between renders for the library's pixels: reused
// while a render fits it and needs at least a quarter of it, so that a zoom
// step (or a renderer's next request) neither allocates nor faults in fresh
// pages. Kernel32 only, so the renderer program can use it too.
#pragma once

#include <cstddef>
#include <cstdint>

// All zero is empty; ReleaseRenderBuffer frees it.
struct RenderBuffer {
  void* pixels;
  size_t capacity;  // bytes
};

// bytes of zeroed memory in the buffer, reused or fresh (fresh pages are
// zero already, reused ones are cleared; the old block goes first, so two
// never live together). Null when there is no memory.
uint8_t* ReserveRenderBuffer(RenderBuffer& buffer, size_t bytes);
void ReleaseRenderBuffer(RenderBuffer& buffer);
