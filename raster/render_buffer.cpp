/*
 * Keeps one zeroed block of pages for its caller, replacing it when the requested size no longer
 * suits it.
 */
#include "raster/render_buffer.h"

#include <windows.h>

#include <cstring>

uint8_t* ReserveRenderBuffer(RenderBuffer& buffer, size_t bytes) {
  // With a capacity of 4000 bytes, requests of 1000 to 4000 reuse the block; 999 or 4001 replace
  // it.
  if (buffer.pixels && bytes <= buffer.capacity && bytes >= buffer.capacity / 4) {
    std::memset(buffer.pixels, 0, bytes);
    return static_cast<uint8_t*>(buffer.pixels);
  }
  ReleaseRenderBuffer(buffer);
  buffer.pixels = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  // The release above has already emptied the buffer, so a failed allocation leaves nothing stale
  // for the next call.
  if (!buffer.pixels) return nullptr;
  buffer.capacity = bytes;
  return static_cast<uint8_t*>(buffer.pixels);
}

void ReleaseRenderBuffer(RenderBuffer& buffer) {
  if (buffer.pixels) VirtualFree(buffer.pixels, 0, MEM_RELEASE);
  buffer = {nullptr, 0};
}
