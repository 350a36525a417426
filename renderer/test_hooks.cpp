#include "renderer/test_hooks.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "renderer/renderer_protocol.h"

namespace {

bool HooksEnabled() {
  char value[4] = {};
  const DWORD length = GetEnvironmentVariableA("DORPANE_RENDERER_TEST_HOOKS", value, sizeof(value));
  return length == 1 && value[0] == '1';
}

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

HANDLE HandleFrom(uint64_t value) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)); }

// True when the handle can be duplicated with the access it was not given.
bool Widens(HANDLE handle, DWORD access) {
  HANDLE wider = nullptr;
  if (!handle || !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &wider, access,
                                  FALSE, 0)) {
    return false;
  }
  CloseHandle(wider);
  return true;
}

// Every section handle this renderer holds for the request (the control
// block and the bytes window from its command line, the document's and
// the pixels' from the control block) tried against access none of them
// was given. Wine grants an object's owner WRITE_DAC and WRITE_OWNER
// whatever its security says, so those are tried on Windows only.
bool AnyHandleWidens() {
  if (__argc != 5) return true;
  const HANDLE controlSection = HandleFrom(std::strtoull(__argv[1], nullptr, 10));
  const HANDLE window = HandleFrom(std::strtoull(__argv[4], nullptr, 10));
  const auto* control = static_cast<const RendererControl*>(
      MapViewOfFile(controlSection, FILE_MAP_READ, 0, 0, sizeof(RendererControl)));
  if (!control) return true;
  const HANDLE readOnly[] = {window, HandleFrom(control->bytesSection)};
  const HANDLE all[] = {controlSection, window, HandleFrom(control->bytesSection),
                        HandleFrom(control->pixelSection)};
  UnmapViewOfFile(control);
  bool widens = false;
  for (HANDLE handle : readOnly) widens = widens || Widens(handle, FILE_MAP_WRITE);
  DWORD never = FILE_MAP_EXECUTE | SECTION_EXTEND_SIZE;
  if (!UnderWine()) never |= WRITE_DAC | WRITE_OWNER;
  for (HANDLE handle : all) {
    for (DWORD bit = 1; bit != 0; bit <<= 1) {
      if (never & bit) widens = widens || Widens(handle, bit);
    }
  }
  return widens;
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
  if (text.find("<!--renderer-test:upgrade-handles-->") != std::string_view::npos &&
      AnyHandleWidens()) {
    TerminateProcess(GetCurrentProcess(), 1);
  }
  if (text.find("<!--renderer-test:hang-->") != std::string_view::npos) {
    for (;;) Sleep(INFINITE);
  }
}
