// ANSI to UTF-16 through CP_ACP: the length query counts the terminator, so
// the result is always terminated.
#include "plugin/ansi_path.h"

#include <cstdlib>

wchar_t* WidenAnsiPath(const char* path) {
  const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (length <= 0) return nullptr;
  auto* wide = static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * size_t(length)));
  if (wide == nullptr) return nullptr;
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, length) <= 0) {
    std::free(wide);
    return nullptr;
  }
  return wide;
}
