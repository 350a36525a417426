// What the platform enforces of the renderer's sandbox: this program starts
// itself as a child the way the plug-in starts a renderer (a restricted,
// low-integrity token; a job with one active process and every UI
// restriction; no inherited handle; with the process mitigations asked for
// where the attribute list takes them) and the child reports what it could
// do all the same. docs/robustness.md gives the answers under Wine.
//   sandbox_probe.exe
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the child tries, one bit each in its exit code.
const struct {
  const char* what;
  DWORD bit;
} kTries[] = {
    {"an inheritable handle of the parent is valid in it", 1},
    {"opens its parent with full access", 2},
    {"opens its parent for writing memory", 4},
    {"starts a process", 8},
    {"allocates executable memory", 16},
    {"reports integrity low or less", 32},
    {"opens the clipboard", 64},
    {"adds a global atom", 128},
};

DWORD ChildTries(HANDLE parentsHandle, DWORD parent) {
  DWORD could = 0;
  DWORD flags = 0;
  if (GetHandleInformation(parentsHandle, &flags)) could |= 1;
  if (HANDLE opened = OpenProcess(PROCESS_ALL_ACCESS, FALSE, parent)) {
    could |= 2;
    CloseHandle(opened);
  }
  if (HANDLE opened = OpenProcess(PROCESS_VM_WRITE | PROCESS_VM_OPERATION, FALSE, parent)) {
    could |= 4;
    CloseHandle(opened);
  }
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" nothing";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started = {};
  if (CreateProcessW(self, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &started)) {
    could |= 8;
    TerminateProcess(started.hProcess, 0);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
  if (VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE)) could |= 16;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    alignas(8) BYTE label[64];
    DWORD bytes = 0;
    if (GetTokenInformation(token, TokenIntegrityLevel, label, sizeof(label), &bytes)) {
      PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(label)->Label.Sid;
      if (*GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1) <=
          SECURITY_MANDATORY_LOW_RID) {
        could |= 32;
      }
    }
    CloseHandle(token);
  }
  if (OpenClipboard(nullptr)) {
    could |= 64;
    CloseClipboard();
  }
  if (GlobalAddAtomW(L"dorpane-sandbox-probe")) could |= 128;
  return could;
}

HANDLE RestrictedLowToken() {
  HANDLE own = nullptr;
  HANDLE restricted = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(),
                        TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_QUERY | TOKEN_ADJUST_DEFAULT,
                        &own)) {
    return nullptr;
  }
  const BOOL made =
      CreateRestrictedToken(own, DISABLE_MAX_PRIVILEGE, 0, nullptr, 0, nullptr, 0, nullptr, &restricted);
  CloseHandle(own);
  if (!made) return nullptr;
  SID low = {SID_REVISION, 1, SECURITY_MANDATORY_LABEL_AUTHORITY, {SECURITY_MANDATORY_LOW_RID}};
  TOKEN_MANDATORY_LABEL label = {{&low, SE_GROUP_INTEGRITY}};
  SetTokenInformation(restricted, TokenIntegrityLevel, &label, sizeof(label) + sizeof(low));
  return restricted;
}

HANDLE SandboxJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
  limits.BasicLimitInformation.ActiveProcessLimit = 1;
  JOBOBJECT_BASIC_UI_RESTRICTIONS ui = {JOB_OBJECT_UILIMIT_ALL};
  std::printf("job limits set: %s, UI restrictions set: %s\n",
              SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                      sizeof(limits)) ? "yes" : "no",
              SetInformationJobObject(job, JobObjectBasicUIRestrictions, &ui, sizeof(ui)) ? "yes"
                                                                                          : "no");
  return job;
}

void Probe(bool mitigations) {
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  const HANDLE parentsHandle = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  const HANDLE job = SandboxJob();
  const HANDLE token = RestrictedLowToken();
  SIZE_T bytes = 0;
  InitializeProcThreadAttributeList(nullptr, 2, 0, &bytes);
  std::vector<char> memory(bytes);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memory.data());
  InitializeProcThreadAttributeList(list, 2, 0, &bytes);
  DWORD64 policy = PROCESS_CREATION_MITIGATION_POLICY_PROHIBIT_DYNAMIC_CODE_ALWAYS_ON |
                   PROCESS_CREATION_MITIGATION_POLICY_IMAGE_LOAD_NO_REMOTE_ALWAYS_ON |
                   PROCESS_CREATION_MITIGATION_POLICY_IMAGE_LOAD_PREFER_SYSTEM32_ALWAYS_ON;
  DWORD children = PROCESS_CREATION_CHILD_PROCESS_RESTRICTED;
  bool asked = false;
  if (mitigations) {
    asked = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_MITIGATION_POLICY, &policy,
                                      sizeof(policy), nullptr, nullptr) &&
            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_CHILD_PROCESS_POLICY,
                                      &children, sizeof(children), nullptr, nullptr);
  }
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" child " +
                             std::to_wstring(reinterpret_cast<uintptr_t>(parentsHandle)) + L" " +
                             std::to_wstring(GetCurrentProcessId());
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof(startup);
  startup.lpAttributeList = list;
  PROCESS_INFORMATION started = {};
  std::printf("restricted token made: %s; mitigations asked for: %s\n", token ? "yes" : "no",
              mitigations ? (asked ? "yes" : "refused") : "no");
  if (!token || !CreateProcessAsUserW(token, self, &commandLine[0], nullptr, nullptr, FALSE,
                                      CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                      nullptr, &startup.StartupInfo, &started)) {
    std::printf("  the child did not start (error %lu)\n", GetLastError());
    return;
  }
  std::printf("  assigned to the job: %s\n",
              AssignProcessToJobObject(job, started.hProcess) ? "yes" : "no");
  ResumeThread(started.hThread);
  WaitForSingleObject(started.hProcess, 60000);
  DWORD could = 0;
  GetExitCodeProcess(started.hProcess, &could);
  for (const auto& tried : kTries) {
    std::printf("  %-52s %s\n", tried.what, (could & tried.bit) ? "yes" : "no");
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  DeleteProcThreadAttributeList(list);
  CloseHandle(token);
  CloseHandle(job);
  CloseHandle(parentsHandle);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2) return 0;  // the child's child
  if (argc == 4 && std::wcscmp(argv[1], L"child") == 0) {
    const HANDLE parentsHandle =
        reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::wcstoull(argv[2], nullptr, 10)));
    return static_cast<int>(ChildTries(parentsHandle, std::wcstoul(argv[3], nullptr, 10)));
  }
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  std::printf("under Wine: %s\n", GetProcAddress(ntdll, "wine_get_version") ? "yes" : "no");
  std::printf("without mitigations:\n");
  Probe(false);
  std::printf("with mitigations:\n");
  Probe(true);
  return 0;
}
