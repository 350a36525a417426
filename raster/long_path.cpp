/*
 * Sorts a long path by its leading characters and rewrites only the drive-absolute and UNC kinds.
 */
#include "raster/long_path.h"

#include <algorithm>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The separator is required because C:name is relative to the drive's current directory.
bool IsDriveAbsolute(const std::wstring& path) {
  return path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
         path[1] == L':' && IsSeparator(path[2]);
}

bool IsUnc(const std::wstring& path) {
  return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]) &&
         path[2] != L'?' && path[2] != L'.';
}

bool HasDevicePrefix(const std::wstring& path) {
  return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
         (path[2] == L'?' || path[2] == L'.') && IsSeparator(path[3]);
}

}  // namespace

std::wstring PathForOpening(const std::wstring& path) {
  // size() leaves out the terminating null that MAX_PATH counts, so 259 characters still need no
  // prefix.
  if (path.size() < kLongPathLength || HasDevicePrefix(path)) return path;
  std::wstring prefixed;
  if (IsDriveAbsolute(path)) {
    prefixed = L"\\\\?\\" + path;
  } else if (IsUnc(path)) {
    // The prefix ends in its own backslash, so both leading separators are dropped.
    prefixed = L"\\\\?\\UNC\\" + path.substr(2);
  } else {
    return path;
  }
  std::replace(prefixed.begin(), prefixed.end(), L'/', L'\\');
  return prefixed;
}
