/*
 * Computes a SHA-256 digest through the system's CNG interface, with one algorithm handle shared
 * by all calls and a new hash object for each.
 */
#include "render_client/file_key.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdint>

namespace {

// Opened once for the module's life; an algorithm handle serves every
// thread, each hash has its own object.
BCRYPT_ALG_HANDLE Sha256() {
  // A failed open is kept as null too, so every later call returns false without retrying.
  static const BCRYPT_ALG_HANDLE algorithm = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
      return BCRYPT_ALG_HANDLE(nullptr);
    }
    return opened;
  }();
  return algorithm;
}

}  // namespace

bool KeyOfBytes(const char* data, size_t length, FileKey& key) {
  const BCRYPT_ALG_HANDLE algorithm = Sha256();
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!algorithm || BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) != 0) {
    return false;
  }
  bool hashed = true;
  for (size_t at = 0; hashed && at < length;) {
    // The length parameter is a 32-bit ULONG, so larger inputs go in 1 GiB pieces: 2.5 GiB takes
    // three calls.
    const auto chunk = static_cast<ULONG>(std::min<size_t>(length - at, size_t(1) << 30));
    hashed = BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data + at)), chunk,
                            0) == 0;
    at += chunk;
  }
  hashed = hashed && BCryptFinishHash(hash, key.digest, sizeof(key.digest), 0) == 0;
  BCryptDestroyHash(hash);
  return hashed;
}
