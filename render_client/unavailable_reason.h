// Why no renderer could draw a file, carried from the pool to the viewer's
// "SVG unavailable", whose second line says it. The file itself is never
// drawn in the host's process instead.
#pragma once

#include <cstdint>

enum class UnavailableReason : int32_t {
  kNone = 0,          // a renderer served; any failure was the file's own
  kRendererMissing,   // no renderer program beside the plug-in
  kRendererFailed,    // it did not start, or ended before it served
  kSandboxFailed,     // its restricted token, job or limits could not be made
  kSandboxUnverified, // it did not confirm that it runs restricted
  kRendererMismatch,  // it speaks another version of the protocol
};
