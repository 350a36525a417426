#include "render_client/renderer_process.h"

#include <cstring>
#include <string>
#include <vector>

#include "render_client/section_security.h"

namespace {

bool RunsOn64BitWindows() {
#ifdef _WIN64
  return true;
#else
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

}  // namespace

bool StartsRenderer64() {
#ifndef _WIN64
  // Only this exact name is taken: the tests' way to run the 32-bit
  // renderer on a 64-bit Windows, which has no 32-bit one of its own.
  char program[32] = {};
  const DWORD length =
      GetEnvironmentVariableA("DORPANE_RENDERER_PROGRAM", program, sizeof(program));
  if (length > 0 && length < sizeof(program) &&
      std::strcmp(program, "dorpane-render32.exe") == 0) {
    return false;
  }
#endif
  return RunsOn64BitWindows();
}

namespace {

// The renderer beside the module this code is linked into (the plug-in DLL,
// not the host program).
std::wstring RendererPath() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&RendererPath), &module)) {
    return std::wstring();
  }
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return std::wstring();
  path.resize(length);
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::wstring();
  path.resize(slash + 1);
  path += StartsRenderer64() ? L"dorpane-render64.exe" : L"dorpane-render32.exe";
  return path;
}

HANDLE CreateRendererJob(uint64_t memoryCap) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                            JOB_OBJECT_LIMIT_PROCESS_MEMORY |
                                            JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  limits.ProcessMemoryLimit = static_cast<SIZE_T>(
      memoryCap > static_cast<SIZE_T>(-1) ? static_cast<SIZE_T>(-1) : memoryCap);
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
    CloseHandle(job);
    return nullptr;
  }
  // Not every system honours these; the job still contains the process.
  JOBOBJECT_BASIC_UI_RESTRICTIONS ui = {JOB_OBJECT_UILIMIT_ALL};
  SetInformationJobObject(job, JobObjectBasicUIRestrictions, &ui, sizeof(ui));
  return job;
}

// advapi32 is reached by name: the plug-in imports only kernel32, user32,
// gdi32 and bcrypt.
using OpenProcessTokenFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE*);
using CreateRestrictedTokenFunction = BOOL(WINAPI*)(HANDLE, DWORD, DWORD, SID_AND_ATTRIBUTES*,
                                                    DWORD, LUID_AND_ATTRIBUTES*, DWORD,
                                                    SID_AND_ATTRIBUTES*, HANDLE*);
using SetTokenInformationFunction = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, void*, DWORD);
using CreateProcessAsUserFunction = BOOL(WINAPI*)(HANDLE, LPCWSTR, LPWSTR, SECURITY_ATTRIBUTES*,
                                                  SECURITY_ATTRIBUTES*, BOOL, DWORD, void*,
                                                  LPCWSTR, STARTUPINFOW*, PROCESS_INFORMATION*);

struct SecurityFunctions {
  HMODULE library = nullptr;
  OpenProcessTokenFunction openProcessToken = nullptr;
  CreateRestrictedTokenFunction createRestrictedToken = nullptr;
  SetTokenInformationFunction setTokenInformation = nullptr;
  CreateProcessAsUserFunction createProcessAsUser = nullptr;
  SecurityFunctions() {
    library = LoadLibraryW(L"advapi32.dll");
    if (!library) return;
    openProcessToken = reinterpret_cast<OpenProcessTokenFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "OpenProcessToken")));
    createRestrictedToken = reinterpret_cast<CreateRestrictedTokenFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "CreateRestrictedToken")));
    setTokenInformation = reinterpret_cast<SetTokenInformationFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "SetTokenInformation")));
    createProcessAsUser = reinterpret_cast<CreateProcessAsUserFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "CreateProcessAsUserW")));
  }
  ~SecurityFunctions() {
    if (library) FreeLibrary(library);
  }
  bool Complete() const {
    return openProcessToken && createRestrictedToken && setTokenInformation && createProcessAsUser;
  }
  SecurityFunctions(const SecurityFunctions&) = delete;
  SecurityFunctions& operator=(const SecurityFunctions&) = delete;
};

// The host's token without its privileges, at low integrity; null where the
// system does not grant one.
HANDLE RestrictedLowToken(const SecurityFunctions& functions) {
  if (!functions.Complete()) return nullptr;
  HANDLE own = nullptr;
  if (!functions.openProcessToken(GetCurrentProcess(),
                                  TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_QUERY |
                                      TOKEN_ADJUST_DEFAULT,
                                  &own)) {
    return nullptr;
  }
  HANDLE restricted = nullptr;
  const BOOL made = functions.createRestrictedToken(own, DISABLE_MAX_PRIVILEGE, 0, nullptr, 0,
                                                    nullptr, 0, nullptr, &restricted);
  CloseHandle(own);
  if (!made) return nullptr;
  SID low = {SID_REVISION, 1, SECURITY_MANDATORY_LABEL_AUTHORITY, {SECURITY_MANDATORY_LOW_RID}};
  TOKEN_MANDATORY_LABEL label = {{&low, SE_GROUP_INTEGRITY}};
  if (!functions.setTokenInformation(restricted, TokenIntegrityLevel, &label,
                                     sizeof(label) + sizeof(low))) {
    CloseHandle(restricted);
    return nullptr;
  }
  return restricted;
}

// Handles that only the renderer should inherit: inheritable while it
// starts, named in its handle list, and made private again right after.
// Starts are one at a time, so no other renderer inherits them meanwhile.
SRWLOCK startLock = SRWLOCK_INIT;

// The renderer inherits handles made for its start with the access it
// needs and no more (the bytes window for reading only), since a section's
// security lets nobody widen a handle's access (section_security.h).
HANDLE HandleWithAccess(HANDLE section, DWORD access) {
  HANDLE narrowed = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), section, GetCurrentProcess(), &narrowed, access,
                       FALSE, 0)) {
    return nullptr;
  }
  return narrowed;
}

bool CreateContainedProcess(const std::wstring& path, HANDLE job, RendererProcess& renderer) {
  HANDLE windowForRenderer = HandleWithAccess(renderer.bytesWindow, FILE_MAP_READ);
  HANDLE controlForRenderer =
      HandleWithAccess(renderer.controlSection, FILE_MAP_READ | FILE_MAP_WRITE);
  if (!windowForRenderer || !controlForRenderer) {
    CloseIfOpen(windowForRenderer);
    CloseIfOpen(controlForRenderer);
    return false;
  }
  HANDLE inherited[4] = {controlForRenderer, renderer.request, renderer.done, windowForRenderer};
  for (HANDLE handle : inherited) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  std::wstring commandLine = L"\"" + path + L"\"";
  for (HANDLE handle : inherited) {
    commandLine += L" " + std::to_wstring(reinterpret_cast<uintptr_t>(handle));
  }
  SIZE_T listBytes = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listBytes);
  std::vector<char> listMemory(listBytes);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof(startup);
  if (InitializeProcThreadAttributeList(list, 1, 0, &listBytes)) {
    if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                  sizeof(inherited), nullptr, nullptr)) {
      startup.lpAttributeList = list;
    }
  }
  const std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
  const DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW |
                      (startup.lpAttributeList ? EXTENDED_STARTUPINFO_PRESENT : 0);
  PROCESS_INFORMATION started = {};
  BOOL created = FALSE;
  {
    const SecurityFunctions functions;
    const HANDLE token = RestrictedLowToken(functions);
    if (token) {
      created = functions.createProcessAsUser(token, path.c_str(), &commandLine[0], nullptr,
                                              nullptr, TRUE, flags, nullptr, folder.c_str(),
                                              &startup.StartupInfo, &started);
      CloseHandle(token);
    }
    renderer.startedRestricted = created != FALSE;
    if (!created) {
      created = CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, TRUE, flags,
                               nullptr, folder.c_str(), &startup.StartupInfo, &started);
    }
  }
  if (startup.lpAttributeList) DeleteProcThreadAttributeList(list);
  for (HANDLE handle : inherited) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  CloseHandle(windowForRenderer);
  CloseHandle(controlForRenderer);
  if (!created) return false;
  if (!AssignProcessToJobObject(job, started.hProcess)) {
    TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return false;
  }
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  renderer.process = started.hProcess;
  return true;
}

bool CreateSharedObjects(RendererProcess& renderer) {
  renderer.controlSection = CreateSharedSection(sizeof(RendererControl));
  renderer.request = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  renderer.done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  renderer.bytesWindow = CreateSharedSection(kBytesWindowBytes);
  if (!renderer.controlSection || !renderer.request || !renderer.done || !renderer.bytesWindow) {
    return false;
  }
  renderer.control = static_cast<RendererControl*>(MapViewOfFile(
      renderer.controlSection, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(RendererControl)));
  renderer.window = static_cast<char*>(
      MapViewOfFile(renderer.bytesWindow, FILE_MAP_WRITE, 0, 0, kBytesWindowBytes));
  return renderer.control && renderer.window;
}

}  // namespace

void CloseIfOpen(HANDLE& handle) {
  if (handle) CloseHandle(handle);
  handle = nullptr;
}

RendererStart StartRenderer(uint64_t memoryCap, RendererProcess& renderer) {
  renderer = RendererProcess();
  const std::wstring path = RendererPath();
  if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return RendererStart::kMissing;
  }
  bool started = CreateSharedObjects(renderer);
  if (started) {
    renderer.job = CreateRendererJob(memoryCap);
    AcquireSRWLockExclusive(&startLock);
    started = renderer.job && CreateContainedProcess(path, renderer.job, renderer);
    ReleaseSRWLockExclusive(&startLock);
  }
  if (started) return RendererStart::kStarted;
  EndRenderer(renderer);
  return RendererStart::kFailed;
}

void EndRenderer(RendererProcess& renderer) {
  if (renderer.process) {
    TerminateProcess(renderer.process, 1);
    // Gone for good before its memory and handles count as free.
    WaitForSingleObject(renderer.process, 5000);
  }
  CloseIfOpen(renderer.process);
  CloseIfOpen(renderer.job);
  if (renderer.control) UnmapViewOfFile(renderer.control);
  renderer.control = nullptr;
  if (renderer.window) UnmapViewOfFile(renderer.window);
  renderer.window = nullptr;
  CloseIfOpen(renderer.bytesWindow);
  CloseIfOpen(renderer.controlSection);
  CloseIfOpen(renderer.request);
  CloseIfOpen(renderer.done);
}
