// Built into the renderer's test builds only (test_hooks.h).
#include "renderer/test_hooks.h"

#include <windows.h>

#include <string>
#include <string_view>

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
  if (text.find("<!--renderer-test:hang-->") != std::string_view::npos) {
    for (;;) Sleep(INFINITE);
  }
}

void ActOutStartFault() {
  if (DORPANE_RENDERER_START_FAULT == 1) TerminateProcess(GetCurrentProcess(), 1);
}

RendererSandbox TestSandboxReport(RendererSandbox found) {
  return DORPANE_RENDERER_START_FAULT == 2 ? RendererSandbox::kUnverified : found;
}

uint32_t TestVersionReport(uint32_t version) {
  return DORPANE_RENDERER_START_FAULT == 3 ? version + 1 : version;
}
