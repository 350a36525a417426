#include "renderer/test_hooks.h"

#include <windows.h>

#include <cstring>
#include <string_view>

namespace {

bool HooksEnabled() {
  char value[4] = {};
  const DWORD length = GetEnvironmentVariableA("DORPANE_RENDERER_TEST_HOOKS", value, sizeof(value));
  return length == 1 && value[0] == '1';
}

}  // namespace

void ActOutTestFault(const char* bytes, size_t length, HANDLE bytesSection) {
  static const bool enabled = HooksEnabled();
  if (!enabled || !bytes) return;
  const std::string_view text(bytes, length);
  if (text.find("<!--renderer-test:crash-->") != std::string_view::npos) {
    *static_cast<volatile int*>(nullptr) = 1;
  }
  if (text.find("<!--renderer-test:map-bytes-writable-->") != std::string_view::npos) {
    if (void* view = MapViewOfFile(bytesSection, FILE_MAP_WRITE, 0, 0, 0)) {
      *static_cast<volatile char*>(view) = ' ';
      TerminateProcess(GetCurrentProcess(), 1);
    }
  }
  if (text.find("<!--renderer-test:hang-->") != std::string_view::npos) {
    for (;;) Sleep(INFINITE);
  }
}
