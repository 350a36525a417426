// Reading a whole file into one buffer with one read. Long absolute paths
// are opened in their \\?\ form (long_path.h).
#pragma once

#include <cstddef>
#include <memory>

struct FileBytes {
  std::unique_ptr<char[]> data;  // null when there is nothing to parse
  size_t length = 0;             // bytes actually read
};

// An unopenable, empty or unreadable file, one larger than the decoded-size
// bound (decode.h), or a failed allocation, gives a FileBytes without data.
// Never throws.
FileBytes ReadWholeFile(const wchar_t* path);
