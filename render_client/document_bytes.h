// A file's bytes, read once into pagefile-backed memory: the section can be
// handed to a renderer process read-only, and this process reads the view.
//
// The file is opened with read, write and delete sharing, so that a download
// in progress or a file an editor holds open can still be shown; the bytes
// are those present when it was read, whatever happens to the file later.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct DocumentBytes {
  HANDLE section;
  const char* data;  // a read-only view of the whole section
  size_t length;
  uint64_t id;  // unique within this process, so a renderer can keep the parse
};

// False (with bytes all empty) for a missing, unreadable or empty file, one
// larger than the decoder's bound (decode.h), or no memory for it. Long
// absolute paths are opened in their \\?\ form (long_path.h).
bool ReadDocumentBytes(const wchar_t* path, DocumentBytes& bytes);
// Unmaps the view and closes the section; an empty one is allowed.
void ReleaseDocumentBytes(DocumentBytes& bytes);
