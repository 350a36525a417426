/*
 * Opens the file, checks its size before allocating, and fills one buffer with a single read;
 * every failure returns early without data, and FileHandle closes the file on each path.
 */
#include "raster/file_read.h"

#include <windows.h>

#include <new>

#include "raster/decode.h"
#include "raster/long_path.h"

namespace {

struct FileHandle {
  HANDLE handle;
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

HANDLE OpenForReading(const wchar_t* path) {
  try {
    // Building the path can throw, hence the catch. Sharing only reads keeps others from opening
    // the file for writing between the size query and the read.
    return CreateFileW(PathForOpening(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  } catch (const std::bad_alloc&) {
    return INVALID_HANDLE_VALUE;
  }
}

}  // namespace

FileBytes ReadWholeFile(const wchar_t* path) {
  FileBytes bytes;
  const FileHandle file{OpenForReading(path)};
  if (file.handle == INVALID_HANDLE_VALUE) return bytes;

  DWORD high = 0;
  // A non-zero high half means 4 GB or more.
  const DWORD size = GetFileSize(file.handle, &high);
  // Nothing larger decodes within the bound, so it is not even read.
  if (size == 0 || size == INVALID_FILE_SIZE || high != 0 || size > kMaxDecodedBytes) return bytes;
  bytes.data.reset(new (std::nothrow) char[size]);
  if (!bytes.data) return bytes;

  DWORD read = 0;
  if (!ReadFile(file.handle, bytes.data.get(), size, &read, nullptr)) {
    bytes.data.reset();
    return bytes;
  }
  bytes.length = read;
  return bytes;
}
