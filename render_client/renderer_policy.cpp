#include "render_client/renderer_policy.h"

#include <algorithm>
#include <cstring>

FileKey KeyOfBytes(const char* data, size_t length) {
  // FNV-1a over 8-byte words, then the tail byte by byte: one multiply per
  // word keeps a file of hundreds of megabytes to a fraction of a second.
  constexpr uint64_t kPrime = 0x100000001b3ull;
  uint64_t hash = 0xcbf29ce484222325ull;
  size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    uint64_t word;
    std::memcpy(&word, data + at, 8);
    hash = (hash ^ word) * kPrime;
  }
  for (; at < length; ++at) hash = (hash ^ static_cast<uint8_t>(data[at])) * kPrime;
  return {length, hash};
}

bool IsRefused(const RefusedFiles& refused, FileKey key) {
  return std::any_of(refused.keys.begin(), refused.keys.end(), [&](const FileKey& known) {
    return known.length == key.length && known.hash == key.hash;
  });
}

void Refuse(RefusedFiles& refused, FileKey key) {
  if (IsRefused(refused, key)) return;
  if (refused.keys.size() >= kMaxRefusedFiles) refused.keys.erase(refused.keys.begin());
  refused.keys.push_back(key);
}

uint32_t RestartDelayMilliseconds(uint32_t deathsInARow) {
  constexpr uint32_t kFirst = 100;
  constexpr uint32_t kMost = 5000;
  if (deathsInARow < 2) return 0;
  const uint32_t doublings = std::min<uint32_t>(deathsInARow - 2, 16);
  return std::min<uint32_t>(kFirst << doublings, kMost);
}

uint32_t StartRetryDelayMilliseconds(uint32_t failedStarts) {
  constexpr uint32_t kFirst = 100;
  constexpr uint32_t kMost = 5000;
  if (failedStarts == 0) return 0;
  const uint32_t doublings = std::min<uint32_t>(failedStarts - 1, 16);
  return std::min<uint32_t>(kFirst << doublings, kMost);
}
