/*
 * Keeps bounded lists of file keys and computes the restart delay, taking no lock itself: callers
 * guard a shared list.
 */
#include "render_client/renderer_policy.h"

#include <algorithm>
#include <cstring>

bool IsRefused(const RefusedFiles& refused, FileKey key) {
  return std::any_of(refused.keys.begin(), refused.keys.end(), [&](const FileKey& known) {
    return std::memcmp(known.digest, key.digest, sizeof(key.digest)) == 0;
  });
}

void Refuse(RefusedFiles& refused, FileKey key) {
  // A repeat does not renew the key's age.
  if (IsRefused(refused, key)) return;
  if (refused.keys.size() >= kMaxRefusedFiles) refused.keys.erase(refused.keys.begin());
  refused.keys.push_back(key);
}

uint32_t StartRetryDelayMilliseconds(uint32_t failedStarts) {
  constexpr uint32_t kFirst = 100;
  constexpr uint32_t kMost = 5000;
  if (failedStarts < 2) return 0;
  // The cap of 16 keeps the shift within 32 bits; 8 failures give 6400, cut to 5000.
  const uint32_t doublings = std::min<uint32_t>(failedStarts - 2, 16);
  return std::min<uint32_t>(kFirst << doublings, kMost);
}
