// The key under which the pool remembers a refused file: the SHA-256 of all
// its bytes, from the system's cryptography library (bcrypt.dll), so that
// no crafted file can be made to share a benign file's key and get it
// refused.
#pragma once

#include <cstddef>

#include "render_client/renderer_policy.h"

// False when the system could not hash them; such a file is never refused.
bool KeyOfBytes(const char* data, size_t length, FileKey& key);
