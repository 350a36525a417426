#include "render_client/renderer_process.h"

#include <cstring>
#include <string>
#include <vector>

#include "render_client/renderer_sandbox.h"
#include "render_client/section_security.h"
#include "renderer/wine_detect.h"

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

// Null unless every limit is set: a job that does not hold them is no
// sandbox.
HANDLE CreateRendererJob(uint64_t memoryCap) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_ACTIVE_PROCESS |
      JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_JOB_MEMORY |
      JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  limits.BasicLimitInformation.ActiveProcessLimit = 1;
  const SIZE_T cap = static_cast<SIZE_T>(
      memoryCap > static_cast<SIZE_T>(-1) ? static_cast<SIZE_T>(-1) : memoryCap);
  limits.ProcessMemoryLimit = cap;
  limits.JobMemoryLimit = cap;
  JOBOBJECT_BASIC_UI_RESTRICTIONS ui = {JOB_OBJECT_UILIMIT_ALL};
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)) ||
      !SetInformationJobObject(job, JobObjectBasicUIRestrictions, &ui, sizeof(ui))) {
    CloseHandle(job);
    return nullptr;
  }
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

// The host's token without its privileges, at low integrity; null when
// the system does not grant one, and then no renderer starts.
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

// The renderer's environment: only what it reads (the Windows folder for
// DLLs the system loads, the user's local application data for the user's
// own fonts), none of the host's own settings.
std::vector<wchar_t> MinimalEnvironment() {
  std::vector<wchar_t> block;
  for (const wchar_t* name : {L"SystemRoot", L"LOCALAPPDATA"}) {
    wchar_t value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) continue;
    block.insert(block.end(), name, name + wcslen(name));
    block.push_back(L'=');
    block.insert(block.end(), value, value + length);
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

// The attribute list of a renderer's start: its AppContainer and its
// mitigations, where the system has them.
struct StartAttributes {
  std::vector<char> memory;
  LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
  DWORD64 mitigations = PROCESS_CREATION_MITIGATION_POLICY_PROHIBIT_DYNAMIC_CODE_ALWAYS_ON |
                        PROCESS_CREATION_MITIGATION_POLICY_IMAGE_LOAD_NO_REMOTE_ALWAYS_ON |
                        PROCESS_CREATION_MITIGATION_POLICY_IMAGE_LOAD_NO_LOW_LABEL_ALWAYS_ON |
                        PROCESS_CREATION_MITIGATION_POLICY_IMAGE_LOAD_PREFER_SYSTEM32_ALWAYS_ON;
  DWORD childProcesses = PROCESS_CREATION_CHILD_PROCESS_RESTRICTED;
  // False when the start must not go on: the system has a part that cannot
  // be asked for. An AppContainer refused under Wine is left out of
  // sandbox.asked instead (PartsToStartWith).
  bool Prepare(SandboxRequest& sandbox) {
    const bool mitigate = (sandbox.asked & kSandboxMitigations) != 0;
    const bool contain = (sandbox.asked & kSandboxAppContainer) != 0;
    if (!mitigate && !contain) return true;
    SIZE_T bytes = 0;
    InitializeProcThreadAttributeList(nullptr, 3, 0, &bytes);
    memory.resize(bytes);
    auto* made = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memory.data());
    if (!InitializeProcThreadAttributeList(made, 3, 0, &bytes)) return false;
    list = made;
    if (contain && !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_SECURITY_CAPABILITIES,
                                              &sandbox.capabilities, sizeof(sandbox.capabilities),
                                              nullptr, nullptr)) {
      sandbox.asked = PartsToStartWith(sandbox.asked, kSandboxAppContainer, RunsUnderWine());
      if (!sandbox.asked) return false;
    }
    return !mitigate ||
           (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_MITIGATION_POLICY,
                                      &mitigations, sizeof(mitigations), nullptr, nullptr) &&
            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_CHILD_PROCESS_POLICY,
                                      &childProcesses, sizeof(childProcesses), nullptr, nullptr));
  }
  ~StartAttributes() {
    if (list) DeleteProcThreadAttributeList(list);
  }
};

bool DuplicateInto(HANDLE process, HANDLE handle, DWORD access, uint64_t& remote) {
  HANDLE duplicate = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, process, &duplicate, access, FALSE, 0)) {
    return false;
  }
  remote = reinterpret_cast<uintptr_t>(duplicate);
  return true;
}

// The renderer's handles, duplicated into it while it is suspended, the
// control section first: it finds that one by the cookie and reads the
// others' values from it.
bool HandOverHandles(HANDLE process, RendererProcess& renderer, uint64_t cookie,
                     const SandboxRequest& sandbox) {
  RendererControl& control = *renderer.control;
  uint64_t controlSection = 0;
  if (!DuplicateInto(process, renderer.controlSection, FILE_MAP_READ | FILE_MAP_WRITE,
                     controlSection) ||
      !DuplicateInto(process, renderer.request, SYNCHRONIZE, control.requestEvent) ||
      !DuplicateInto(process, renderer.done, EVENT_MODIFY_STATE, control.doneEvent) ||
      !DuplicateInto(process, renderer.bytesWindow, FILE_MAP_READ, control.bytesWindow)) {
    return false;
  }
  control.startCookie = cookie;
  control.sandboxAsked = sandbox.asked;
  control.desktopId = sandbox.desktopId;
  return true;
}

// Tells this start's control block from any other section the renderer
// holds; it guards against no one, so it need not be secret.
uint64_t StartCookie() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  static volatile LONG starts = 0;
  const uint64_t mixed = static_cast<uint64_t>(now.QuadPart) * 0x9E3779B97F4A7C15ull ^
                         (uint64_t(GetCurrentProcessId()) << 32) ^
                         static_cast<uint64_t>(InterlockedIncrement(&starts));
  return mixed | 1;
}

RendererStart CreateContainedProcess(const std::wstring& path, HANDLE job,
                                     RendererProcess& renderer) {
  const uint64_t cookie = StartCookie();
  std::wstring commandLine = L"\"" + path + L"\" " + std::to_wstring(kRendererProtocolVersion) +
                             L" " + std::to_wstring(cookie);
  SandboxRequest sandbox;
  StartAttributes attributes;
  if (!PrepareSandbox(path.c_str(), sandbox) || !attributes.Prepare(sandbox)) {
    return RendererStart::kNoSandbox;
  }
  renderer.sandboxAsked = sandbox.asked;
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = attributes.list ? sizeof(startup) : sizeof(startup.StartupInfo);
  startup.StartupInfo.lpDesktop = (sandbox.asked & kSandboxDesktop) ? &sandbox.desktop[0] : nullptr;
  startup.lpAttributeList = attributes.list;
  std::vector<wchar_t> environment = MinimalEnvironment();
  // Its own folder, or in an AppContainer the system's, which every
  // AppContainer may read (the plug-in's folder may not be readable to it):
  // the renderer finds nothing of its own in the current folder.
  std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
  if (sandbox.asked & kSandboxAppContainer) {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return RendererStart::kFailed;
    folder.assign(system, length);
  }
  const DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT |
                      (attributes.list ? EXTENDED_STARTUPINFO_PRESENT : 0);
  const SecurityFunctions functions;
  const HANDLE token = RestrictedLowToken(functions);
  if (!token) return RendererStart::kNoSandbox;
  PROCESS_INFORMATION started = {};
  const BOOL created = functions.createProcessAsUser(
      token, path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, flags, environment.data(),
      folder.c_str(), &startup.StartupInfo, &started);
  CloseHandle(token);
  if (!created) return RendererStart::kFailed;
  renderer.process = started.hProcess;
  RendererStart outcome = RendererStart::kStarted;
  if (!AssignProcessToJobObject(job, started.hProcess)) {
    outcome = RendererStart::kNoSandbox;
  } else if (!HandOverHandles(started.hProcess, renderer, cookie, sandbox) ||
             ResumeThread(started.hThread) == static_cast<DWORD>(-1)) {
    outcome = RendererStart::kFailed;
  }
  CloseHandle(started.hThread);
  return outcome;
}

// The start's handshake: how long a renderer may take to say that it
// serves (a 32-bit one under emulation takes the longest).
constexpr ULONGLONG kStartMilliseconds = 120000;

RendererStart AwaitReady(RendererProcess& renderer, const volatile int32_t* cancel) {
  RendererControl& control = *renderer.control;
  const auto ready = [&] { return __atomic_load_n(&control.ready, __ATOMIC_SEQ_CST) != 0; };
  HANDLE events[2] = {renderer.done, renderer.process};
  const ULONGLONG began = GetTickCount64();
  while (!ready()) {
    const DWORD woken = WaitForMultipleObjects(2, events, FALSE, 20);
    if (ready()) break;
    if (woken == WAIT_OBJECT_0 + 1 || woken == WAIT_FAILED) return RendererStart::kFailed;
    if (cancel && *cancel) return RendererStart::kCancelled;
    if (GetTickCount64() - began > kStartMilliseconds) return RendererStart::kFailed;
  }
  if (control.rendererVersion != kRendererProtocolVersion) return RendererStart::kMismatch;
  // Judged against what this side asked for, not what the block says now.
  const uint32_t found = control.sandbox;
  return PartsMissing(renderer.sandboxAsked, found, RunsUnderWine()) == 0
             ? RendererStart::kStarted
             : RendererStart::kUnverified;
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

RendererStart StartRenderer(uint64_t memoryCap, const volatile int32_t* cancel,
                            RendererProcess& renderer) {
  renderer = RendererProcess();
  const std::wstring path = RendererPath();
  if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return RendererStart::kMissing;
  }
  RendererStart start = RendererStart::kFailed;
  if (CreateSharedObjects(renderer)) {
    renderer.job = CreateRendererJob(memoryCap);
    start = renderer.job ? CreateContainedProcess(path, renderer.job, renderer)
                         : RendererStart::kNoSandbox;
  }
  if (start == RendererStart::kStarted) start = AwaitReady(renderer, cancel);
  if (start != RendererStart::kStarted) EndRenderer(renderer);
  return start;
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
