// A file's bytes, read once: one that fits the renderer's bytes window
// (renderer_protocol.h) into memory of this process's own, from which each
// render copies it into the window; a larger one into pagefile-backed
// memory, a section that is handed to a renderer process read-only while
// this process reads its view.
//
// The file is opened with read, write and delete sharing, so that a download
// in progress or a file an editor holds open can still be shown; the bytes
// are those present when it was read, whatever happens to the file later.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct FileBytes {
  HANDLE section;    // null: the bytes are in this process's own memory
  const char* data;  // that memory, or a read-only view of the whole section
  size_t length;
  uint64_t id;  // unique within this process, so a renderer can keep the parse
};

// False (with bytes all empty) for a missing, unreadable or empty file, one
// larger than the decoder's bound (decode.h), or no memory for it. Long
// absolute paths are opened in their \\?\ form (long_path.h).
bool ReadFileBytes(const wchar_t* path, FileBytes& bytes);
// Unmaps the view and closes the section; an empty one is allowed.
void ReleaseFileBytes(FileBytes& bytes);
