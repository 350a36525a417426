// From file bytes to a parsed lunasvg document, refusing what would hurt the
// host: bytes are decoded (gzip, byte-order marks, UTF-16; see decode.h),
// measured against the structure limits (structure_guard.h), and only then
// parsed. Platform-free, so the whole path can be unit-tested and fuzzed.
#pragma once

#include <lunasvg.h>

#include <cstddef>
#include <memory>

// Null when the bytes do not decode, exceed a limit, or do not parse.
// Never throws.
std::unique_ptr<lunasvg::Document> LoadGuardedDocument(const char* data, size_t length);
