// The decisions of the renderer pool that need no process: which files are
// refused, and how long to wait before starting a renderer again.
// Platform-free, so that they are tested natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A file's bytes as the pool remembers them: the SHA-256 of all of them
// (file_key.h). Another file with the same key is taken for the same one.
struct FileKey {
  uint8_t digest[32];
};

// Files that ended renderers (renderer_pool.h says when), never drawn again
// while the host runs. At most kMaxRefusedFiles are remembered, the
// oldest forgotten first, so a folder of hostile files cannot grow the host
// without end.
constexpr size_t kMaxRefusedFiles = 4096;
struct RefusedFiles {
  std::vector<FileKey> keys;  // oldest first
};
bool IsRefused(const RefusedFiles& refused, FileKey key);
void Refuse(RefusedFiles& refused, FileKey key);

// How long after failedStarts starts in a row have failed (the program
// missing, its sandbox not made, no answer to its first request) the next
// one is tried: at once after the first (a renderer ended from outside
// while it started costs the next request nothing), 100 ms after the
// second, doubling up to 5 s. Requests meanwhile fail at once while no
// renderer runs; it never stops trying, since whatever made starts fail (another process holding
// the program file, a policy) may pass.
uint32_t StartRetryDelayMilliseconds(uint32_t failedStarts);
