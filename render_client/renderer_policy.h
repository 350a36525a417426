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
// while the host runs, in either mode. At most kMaxRefusedFiles
// are remembered, the oldest forgotten first, so a folder of hostile files
// cannot grow the host without end.
constexpr size_t kMaxRefusedFiles = 4096;
struct RefusedFiles {
  std::vector<FileKey> keys;  // oldest first
};
bool IsRefused(const RefusedFiles& refused, FileKey key);
void Refuse(RefusedFiles& refused, FileKey key);

// How long to wait before starting a renderer again after deathsInARow
// renderers in a row have ended without an answer: none after the first
// (one bad file), then 100 ms doubling up to 5 s, so that a renderer that
// cannot live does not become a restart storm.
uint32_t RestartDelayMilliseconds(uint32_t deathsInARow);
