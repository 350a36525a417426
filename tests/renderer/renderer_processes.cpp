/*
 * Finds, names, ends and suspends renderer processes through toolhelp snapshots. Ending and
 * suspending both begin with a fresh list of matching child ids; the name lookup scans by id
 * alone. No state is kept between calls, and a failed snapshot yields an empty or zero result.
 */
#include "renderer_processes.h"

#include <tlhelp32.h>

#include <cwchar>

std::vector<DWORD> RendererProcessIds() {
  std::vector<DWORD> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry = {};
  // Process32FirstW fails unless dwSize is set beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    // Compares just the first 14 characters, the length of the prefix, so any suffix matches.
    if (entry.th32ParentProcessID == GetCurrentProcessId() &&
        std::wcsncmp(entry.szExeFile, L"dorpane-render", 14) == 0) {
      found.push_back(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return found;
}

std::wstring RendererProgram(DWORD id) {
  std::wstring program;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return program;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == id) program = entry.szExeFile;
  }
  CloseHandle(snapshot);
  return program;
}

int KillRenderers() {
  int killed = 0;
  for (DWORD id : RendererProcessIds()) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (!process) continue;
    if (TerminateProcess(process, 9)) {
      // Termination is asynchronous, so this waits up to five seconds for the exit; the wait needs
      // the SYNCHRONIZE right requested above.
      WaitForSingleObject(process, 5000);
      ++killed;
    }
    CloseHandle(process);
  }
  return killed;
}

int SuspendRenderers() {
  const std::vector<DWORD> renderers = RendererProcessIds();
  int suspended = 0;
  // A thread snapshot covers the whole system whatever process id is passed, hence the owner check
  // below.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    bool ours = false;
    for (DWORD id : renderers) ours = ours || entry.th32OwnerProcessID == id;
    if (!ours) continue;
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
    if (!thread) continue;
    // Success returns the previous suspend count, so 0 counts as suspended.
    if (SuspendThread(thread) != static_cast<DWORD>(-1)) ++suspended;
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
  return suspended;
}
