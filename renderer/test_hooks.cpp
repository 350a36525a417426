// Built into the renderer's test builds only (test_hooks.h).
#include "renderer/test_hooks.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "renderer/renderer_protocol.h"
#include "renderer/sandbox_parts.h"
#include "renderer/wine_detect.h"

#ifndef DORPANE_RENDERER_START_FAULT
#define DORPANE_RENDERER_START_FAULT 0
#endif

namespace {

// True when this process could start another: its own program, which ends
// at once (no arguments).
bool StartsAProcess() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  std::wstring commandLine = L"\"" + std::wstring(path) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started = {};
  if (!CreateProcessW(path, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &started)) {
    return false;
  }
  TerminateProcess(started.hProcess, 0);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

// True when this process can open the process that started it (the host)
// for writing its memory.
bool OpensItsHost() {
  struct BasicInformation {
    LONG_PTR exitStatus;
    void* peb;
    ULONG_PTR affinity;
    LONG_PTR priority;
    ULONG_PTR id;
    ULONG_PTR parentId;
  } information = {};
  using QueryFunction = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<QueryFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  if (!query || query(GetCurrentProcess(), 0, &information, sizeof(information), nullptr) != 0) {
    return false;
  }
  const HANDLE host = OpenProcess(PROCESS_VM_WRITE | PROCESS_VM_OPERATION, FALSE,
                                  static_cast<DWORD>(information.parentId));
  if (!host) return false;
  CloseHandle(host);
  return true;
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

// The control section among this process's handles, found as the
// renderer finds it (by the start's cookie on its command line); null when
// it is not there.
HANDLE ControlSectionHandle() {
  if (__argc != 3) return nullptr;
  const uint64_t cookie = std::strtoull(__argv[2], nullptr, 10);
  for (uintptr_t value = 4; value <= 4 * 4096; value += 4) {
    const HANDLE handle = reinterpret_cast<HANDLE>(value);
    const auto* control = static_cast<const RendererControl*>(
        MapViewOfFile(handle, FILE_MAP_READ, 0, 0, sizeof(RendererControl)));
    if (!control) continue;
    const bool found = control->startCookie == cookie;
    UnmapViewOfFile(control);
    if (found) return handle;
  }
  return nullptr;
}

// Every section handle this renderer holds for the request (the control
// block, the bytes window, the document's and the pixels') tried against
// access none of them was given. Wine grants an object's owner WRITE_DAC
// and WRITE_OWNER whatever its security says, so those are tried on
// Windows only.
bool AnyHandleWidens() {
  const HANDLE controlSection = ControlSectionHandle();
  const auto* control = static_cast<const RendererControl*>(
      controlSection ? MapViewOfFile(controlSection, FILE_MAP_READ, 0, 0, sizeof(RendererControl))
                     : nullptr);
  if (!control) return true;
  const HANDLE window = HandleFrom(control->bytesWindow);
  const HANDLE readOnly[] = {window, HandleFrom(control->bytesSection)};
  const HANDLE all[] = {controlSection, window, HandleFrom(control->bytesSection),
                        HandleFrom(control->pixelSection)};
  UnmapViewOfFile(control);
  bool widens = false;
  for (HANDLE handle : readOnly) widens = widens || Widens(handle, FILE_MAP_WRITE);
  DWORD never = FILE_MAP_EXECUTE | SECTION_EXTEND_SIZE;
  if (!RunsUnderWine()) never |= WRITE_DAC | WRITE_OWNER;
  for (HANDLE handle : all) {
    for (DWORD bit = 1; bit != 0; bit <<= 1) {
      if (never & bit) widens = widens || Widens(handle, bit);
    }
  }
  return widens;
}

}  // namespace

void ActOutTestFault(const char* bytes, size_t length, HANDLE bytesSection) {
  if (!bytes) return;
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
  if (text.find("<!--renderer-test:start-process-->") != std::string_view::npos &&
      StartsAProcess()) {
    TerminateProcess(GetCurrentProcess(), 1);
  }
  if (text.find("<!--renderer-test:open-host-->") != std::string_view::npos && OpensItsHost()) {
    TerminateProcess(GetCurrentProcess(), 1);
  }
  if (text.find("<!--renderer-test:upgrade-handles-->") != std::string_view::npos &&
      AnyHandleWidens()) {
    TerminateProcess(GetCurrentProcess(), 1);
  }
  if (text.find("<!--renderer-test:hang-->") != std::string_view::npos) {
    for (;;) Sleep(INFINITE);
  }
}

void ActOutStartFault() {
  if (DORPANE_RENDERER_START_FAULT == 1) TerminateProcess(GetCurrentProcess(), 1);
}

uint32_t TestSandboxReport(uint32_t found) {
  if (DORPANE_RENDERER_START_FAULT == 2) return 0;
  if (DORPANE_RENDERER_START_FAULT == 4) return found & ~kSandboxDesktop;
  return found;
}

uint32_t TestVersionReport(uint32_t version) {
  return DORPANE_RENDERER_START_FAULT == 3 ? version + 1 : version;
}

int32_t TestEndReport(const char* bytes, size_t length, int32_t end) {
  if (!bytes) return end;
  const std::string_view text(bytes, length);
  return text.find("<!--renderer-test:lie-->") != std::string_view::npos ? 0x7fff : end;
}

void ActOutResentBytes(const char* bytes, size_t length, bool parseHeld) {
  if (!bytes || !parseHeld) return;
  const std::string_view text(bytes, length);
  if (text.find("<!--renderer-test:bytes-once-->") != std::string_view::npos) {
    TerminateProcess(GetCurrentProcess(), 1);
  }
}
