#include "render_client/file_bytes.h"

#include <atomic>
#include <new>

#include "raster/decode.h"
#include "raster/long_path.h"
#include "render_client/section_security.h"
#include "renderer/renderer_protocol.h"

namespace {

std::atomic<uint64_t> lastId{0};

struct FileHandle {
  HANDLE handle;
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

HANDLE OpenShared(const wchar_t* path) {
  try {
    return CreateFileW(PathForOpening(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  } catch (const std::bad_alloc&) {
    return INVALID_HANDLE_VALUE;
  }
}

// Reads up to size bytes (a file being written may end sooner); the number
// read, or 0 when a read fails.
size_t ReadInto(HANDLE file, char* memory, size_t size) {
  size_t done = 0;
  while (done < size) {
    DWORD read = 0;
    if (!ReadFile(file, memory + done, static_cast<DWORD>(size - done), &read, nullptr)) return 0;
    if (read == 0) break;
    done += read;
  }
  return done;
}

}  // namespace

bool ReadFileBytes(const wchar_t* path, FileBytes& bytes) {
  bytes = {nullptr, nullptr, 0, 0};
  const FileHandle file{OpenShared(path)};
  if (file.handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // Nothing larger decodes within the bound, so it is not even read.
  if (!GetFileSizeEx(file.handle, &size) || size.QuadPart <= 0 ||
      static_cast<uint64_t>(size.QuadPart) > kMaxDecodedBytes) {
    return false;
  }
  const auto capacity = static_cast<size_t>(size.QuadPart);
  if (capacity <= kBytesWindowBytes) {
    // Copied into the renderer's bytes window for every render: memory of
    // this process's own costs no section made, mapped and closed.
    char* memory = new (std::nothrow) char[capacity];
    const size_t length = memory ? ReadInto(file.handle, memory, capacity) : 0;
    if (length == 0) {
      delete[] memory;
      return false;
    }
    bytes = {nullptr, memory, length, ++lastId};
    return true;
  }
  bytes.section = CreateSharedSection(capacity);
  if (!bytes.section) return false;
  void* writable = MapViewOfFile(bytes.section, FILE_MAP_WRITE, 0, 0, 0);
  const size_t length = writable ? ReadInto(file.handle, static_cast<char*>(writable), capacity) : 0;
  if (writable) UnmapViewOfFile(writable);
  // From here on the bytes are only read, in this process as in a renderer.
  if (length > 0) bytes.data = static_cast<const char*>(MapViewOfFile(bytes.section, FILE_MAP_READ, 0, 0, 0));
  if (!bytes.data) {
    ReleaseFileBytes(bytes);
    return false;
  }
  bytes.length = length;
  bytes.id = ++lastId;
  return true;
}

void ReleaseFileBytes(FileBytes& bytes) {
  if (!bytes.section) {
    delete[] bytes.data;
  } else {
    if (bytes.data) UnmapViewOfFile(bytes.data);
    CloseHandle(bytes.section);
  }
  bytes = {nullptr, nullptr, 0, 0};
}
