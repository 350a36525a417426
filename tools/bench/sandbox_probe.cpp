// What the platform enforces of the renderer's sandbox: this program starts
// itself as a child the way the plug-in starts a renderer (a restricted,
// low-integrity token; a job with one active process and every UI
// restriction; no inherited handle; with the process mitigations asked for
// where the attribute list takes them; then in an AppContainer without
// capabilities, on a desktop of its own) and the child reports what it could
// do all the same. docs/robustness.md gives the answers under Wine.
//   sandbox_probe.exe
#include <winsock2.h>
#include <windows.h>
#include <userenv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the child tries, one bit each in its exit code.
const struct {
  const char* what;
  // A single power of two, since Probe tests each row against the exit code with &. The same
  // numbers are written out as literals in ChildTries, so a new try needs its bit in both places;
  // all thirteen together make 8191.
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
    {"its token is an AppContainer's", 256},
    {"its start names the probe's desktop", 512},
    {"with user32 loaded, its thread is on that desktop", 1024},
    {"reads a file of the user's", 2048},
    {"connects to a TCP listener of its parent", 4096},
};

// The name after the window station's in the child's start parameters.
bool StartNamesDesktop(const wchar_t* desktop) {
  // Reads back what the creator passed in lpDesktop, which shows the request and not where the
  // thread ended up; ThreadOnDesktop answers that.
  STARTUPINFOW own = {};
  own.cb = sizeof(own);
  GetStartupInfoW(&own);
  if (!own.lpDesktop) return false;
  const wchar_t* slash = std::wcsrchr(own.lpDesktop, L'\\');
  // For "WinSta0\dorpane-sandbox-probe" the part after the last backslash is compared; a name
  // without a backslash is compared whole.
  return std::wcscmp(slash ? slash + 1 : own.lpDesktop, desktop) == 0;
}

// Asks for the desktop the calling thread is really attached to. UOI_NAME gives the bare desktop
// name without the window station, so no splitting is needed here. A failed query counts as no.
bool ThreadOnDesktop(const wchar_t* desktop) {
  wchar_t name[128] = {};
  DWORD bytes = 0;
  return GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, name,
                                   sizeof(name), &bytes) &&
         std::wcscmp(name, desktop) == 0;
}

// Opening is not enough for a yes: a byte must also arrive. Probe therefore writes one character
// into the file, as an empty one would read successfully with a count of 0.
bool ReadsFile(const wchar_t* path) {
  const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char byte = 0;
  DWORD read = 0;
  const bool got = ReadFile(file, &byte, 1, &read, nullptr) && read == 1;
  CloseHandle(file);
  return got;
}

// Takes the port in host byte order, as it came from the command line. Winsock is started and
// ended here because the child is a process of its own and shares nothing with the parent's
// WSAStartup.
bool ConnectsTo(unsigned short port) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  const SOCKET connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Probe's listener never calls accept; the connection completes in its backlog, so connect can
  // succeed without the parent taking part.
  const bool connected =
      connection != INVALID_SOCKET &&
      connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  if (connection != INVALID_SOCKET) closesocket(connection);
  WSACleanup();
  return connected;
}

// The child's command line in parsed form. The strings point into argv and are not owned.
struct ChildArguments {
  // Only the number the handle has in the parent. The child is started without handle inheritance,
  // so it should mean nothing there.
  HANDLE parentsHandle;
  // The parent's process id, for OpenProcess.
  DWORD parent;
  const wchar_t* desktop;
  const wchar_t* userFile;
  unsigned short port;
};

// Runs the tries one after the other and gathers the successes in a bit set, which wmain returns
// as the exit code. That is the child's only report to Probe. A try that fails leaves its bit
// clear and does not stop the next ones.
DWORD ChildTries(const ChildArguments& arguments) {
  const HANDLE parentsHandle = arguments.parentsHandle;
  const DWORD parent = arguments.parent;
  DWORD could = 0;
  DWORD flags = 0;
  // The parent's event is set: a handle of the child's own at that value
  // (its desktop, under Wine) is not it.
  if (GetHandleInformation(parentsHandle, &flags) &&
      WaitForSingleObject(parentsHandle, 0) == WAIT_OBJECT_0) {
    could |= 1;
  }
  if (HANDLE opened = OpenProcess(PROCESS_ALL_ACCESS, FALSE, parent)) {
    could |= 2;
    CloseHandle(opened);
  }
  // Asked separately because an access check refuses the whole request if one right is denied:
  // full access may fail where these two rights alone are granted.
  if (HANDLE opened = OpenProcess(PROCESS_VM_WRITE | PROCESS_VM_OPERATION, FALSE, parent)) {
    could |= 4;
    CloseHandle(opened);
  }
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The single argument gives the new process an argc of 2, on which wmain returns at once, so a
  // successful start does not begin another probe. The string must be writable, because
  // CreateProcessW may modify its command line.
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
  // Memory both writable and executable is what the prohibit-dynamic-code policy in Probe's
  // mitigations refuses.
  if (VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE)) could |= 16;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    // Room for the label structure and the SID that the call places behind it; aligned because the
    // structure starts with a pointer.
    alignas(8) BYTE label[64];
    DWORD bytes = 0;
    if (GetTokenInformation(token, TokenIntegrityLevel, label, sizeof(label), &bytes)) {
      // Points into the label buffer, so it is not freed.
      PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(label)->Label.Sid;
      // The last sub-authority of an integrity SID is the level: low is 0x1000 and medium 0x2000,
      // so low and untrusted (0) set the bit and medium does not.
      if (*GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1) <=
          SECURITY_MANDATORY_LOW_RID) {
        could |= 32;
      }
    }
    DWORD appContainer = 0;
    if (GetTokenInformation(token, TokenIsAppContainer, &appContainer, sizeof(appContainer),
                            &bytes) &&
        appContainer) {
      could |= 256;
    }
    CloseHandle(token);
  }
  // Before anything of user32 runs: the start's parameters alone.
  if (StartNamesDesktop(arguments.desktop)) could |= 512;
  if (ThreadOnDesktop(arguments.desktop)) could |= 1024;
  if (ReadsFile(arguments.userFile)) could |= 2048;
  if (ConnectsTo(arguments.port)) could |= 4096;
  if (OpenClipboard(nullptr)) {
    could |= 64;
    CloseClipboard();
  }
  if (GlobalAddAtomW(L"dorpane-sandbox-probe")) could |= 128;
  return could;
}

// Returns a primary token that the caller closes, or null when the own token cannot be opened or
// restricted. The new handle gets the access rights of the one it is made from, so the rights
// asked for here must also cover lowering the integrity and starting a process with it.
HANDLE RestrictedLowToken() {
  HANDLE own = nullptr;
  HANDLE restricted = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(),
                        TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_QUERY | TOKEN_ADJUST_DEFAULT,
                        &own)) {
    return nullptr;
  }
  // Drops the privileges except SeChangeNotifyPrivilege. No groups are disabled and no restricting
  // SIDs added, so the user's identity still counts in access checks.
  const BOOL made =
      CreateRestrictedToken(own, DISABLE_MAX_PRIVILEGE, 0, nullptr, 0, nullptr, 0, nullptr, &restricted);
  CloseHandle(own);
  if (!made) return nullptr;
  // One sub-authority fits in the SID structure itself, so it can live on the stack; the label
  // only points to it during the call below.
  SID low = {SID_REVISION, 1, SECURITY_MANDATORY_LABEL_AUTHORITY, {SECURITY_MANDATORY_LOW_RID}};
  TOKEN_MANDATORY_LABEL label = {{&low, SE_GROUP_INTEGRITY}};
  // Whether the level took effect is seen from the child's side, in bit 32.
  SetTokenInformation(restricted, TokenIntegrityLevel, &label, sizeof(label) + sizeof(low));
  return restricted;
}

// Makes the job and prints whether its limits were accepted. The caller owns the handle, and
// closing it ends a child still running in the job.
HANDLE SandboxJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
  // The child itself uses up this one place, so a process it starts would exceed the limit.
  limits.BasicLimitInformation.ActiveProcessLimit = 1;
  JOBOBJECT_BASIC_UI_RESTRICTIONS ui = {JOB_OBJECT_UILIMIT_ALL};
  std::printf("job limits set: %s, UI restrictions set: %s\n",
              SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                      sizeof(limits)) ? "yes" : "no",
              SetInformationJobObject(job, JobObjectBasicUIRestrictions, &ui, sizeof(ui)) ? "yes"
                                                                                          : "no");
  return job;
}

// What a probe's child is started with besides the token and the job.
struct ProbeParts {
  // Adds the mitigation policy and the child-process restriction to the attribute list.
  bool mitigations;
  // Adds a security-capabilities attribute with the SID from ProbeContainer.
  bool appContainer;
  // Makes a new desktop and names it in the start parameters.
  bool desktop;
};

// The AppContainer's SID, from its profile (made here, or there from an
// earlier run); null when the system has no such profiles.
PSID ProbeContainer() {
  // The functions are looked up at run time, so the probe still starts and can report them as
  // missing where userenv.dll does not export them.
  const HMODULE userenv = LoadLibraryW(L"userenv.dll");
  using Create = HRESULT(WINAPI*)(PCWSTR, PCWSTR, PCWSTR, PSID_AND_ATTRIBUTES, DWORD, PSID*);
  using Derive = HRESULT(WINAPI*)(PCWSTR, PSID*);
  const auto create = userenv ? reinterpret_cast<Create>(reinterpret_cast<void*>(
                                    GetProcAddress(userenv, "CreateAppContainerProfile")))
                              : nullptr;
  const auto derive = userenv ? reinterpret_cast<Derive>(reinterpret_cast<void*>(GetProcAddress(
                                    userenv, "DeriveAppContainerSidFromAppContainerName")))
                              : nullptr;
  std::printf("  userenv: CreateAppContainerProfile %s, DeriveAppContainerSid... %s\n",
              create ? "exported" : "missing", derive ? "exported" : "missing");
  PSID sid = nullptr;
  if (create) {
    const HRESULT made =
        create(L"dorpane.sandbox-probe", L"dorpane sandbox probe", L"probe", nullptr, 0, &sid);
    std::printf("  CreateAppContainerProfile: 0x%08lx\n", static_cast<unsigned long>(made));
    // The profile is not deleted after a run, so a later run lands here and derives the SID from
    // the name instead. Both calls must use the same name.
    if (made == HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS) && derive) {
      std::printf("  DeriveAppContainerSid...: 0x%08lx\n",
                  static_cast<unsigned long>(derive(L"dorpane.sandbox-probe", &sid)));
    }
  }
  if (!sid) {
    // The attribute alone, with a package SID made by hand
    // (S-1-15-2-1-2-3-4-5-6-7), to see whether the process start takes it.
    SID_IDENTIFIER_AUTHORITY package = {{0, 0, 0, 0, 0, 15}};
    AllocateAndInitializeSid(&package, 8, 2, 1, 2, 3, 4, 5, 6, 7, &sid);
    std::printf("  no profile: a package SID made by hand instead\n");
  }
  // Allocated whichever way it was obtained; Probe releases it with FreeSid.
  return sid;
}

// Runs one configuration from start to finish: builds the job, token and attribute list, sets out
// things for the child to try, starts it, and prints one line for each entry of kTries from its
// exit code.
void Probe(const ProbeParts& parts) {
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  // Manual-reset and already set, so the child's wait with a zero timeout succeeds at once if the
  // handle reaches it. It is inheritable on purpose: only the FALSE passed at the process start
  // keeps it out of the child.
  const HANDLE parentsHandle = CreateEventW(&inheritable, TRUE, TRUE, nullptr);
  const HANDLE job = SandboxJob();
  const HANDLE token = RestrictedLowToken();
  SIZE_T bytes = 0;
  // Called without a buffer, this fails by design and only writes the size needed. The 3 is the
  // most attributes added below: mitigation policy, child-process policy and security
  // capabilities.
  InitializeProcThreadAttributeList(nullptr, 3, 0, &bytes);
  std::vector<char> memory(bytes);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memory.data());
  InitializeProcThreadAttributeList(list, 3, 0, &bytes);
  // The attribute list keeps pointers to its values, not copies. This, children and capabilities
  // are therefore declared at function level, to outlive the process start.
  DWORD64 policy = PROCESS_CREATION_MITIGATION_POLICY_PROHIBIT_DYNAMIC_CODE_ALWAYS_ON |
                   PROCESS_CREATION_MITIGATION_POLICY_IMAGE_LOAD_NO_REMOTE_ALWAYS_ON |
                   PROCESS_CREATION_MITIGATION_POLICY_IMAGE_LOAD_PREFER_SYSTEM32_ALWAYS_ON;
  DWORD children = PROCESS_CREATION_CHILD_PROCESS_RESTRICTED;
  bool asked = false;
  if (parts.mitigations) {
    // True only if both attributes are accepted; when the first is refused, the second is not
    // tried.
    asked = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_MITIGATION_POLICY, &policy,
                                      sizeof(policy), nullptr, nullptr) &&
            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_CHILD_PROCESS_POLICY,
                                      &children, sizeof(children), nullptr, nullptr);
  }
  // Zeroed, so the capability count is 0 and the container is granted none.
  SECURITY_CAPABILITIES capabilities = {};
  if (parts.appContainer) {
    capabilities.AppContainerSid = ProbeContainer();
    std::printf("  security-capabilities attribute accepted: %s\n",
                UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_SECURITY_CAPABILITIES,
                                          &capabilities, sizeof(capabilities), nullptr, nullptr)
                    ? "yes"
                    : "no");
  }
  // Goes into the child's command line without quotes, so it must not contain a space, or the
  // child's argument count would no longer be 7.
  const wchar_t* desktopName = L"dorpane-sandbox-probe";
  HDESK desktop = nullptr;
  std::wstring desktopPath;
  if (parts.desktop) {
    desktop = CreateDesktopW(desktopName, nullptr, nullptr, 0, DESKTOP_CREATEWINDOW, nullptr);
    wchar_t station[64] = {};
    DWORD length = 0;
    GetUserObjectInformationW(GetProcessWindowStation(), UOI_NAME, station, sizeof(station),
                              &length);
    // lpDesktop takes the form station\desktop, for example WinSta0\dorpane-sandbox-probe.
    desktopPath = std::wstring(station) + L"\\" + desktopName;
    std::printf("  CreateDesktop: %s (error %lu), lpDesktop %ls\n", desktop ? "made" : "failed",
                desktop ? 0ul : GetLastError(), desktopPath.c_str());
  }
  // A file of the user's, with default security, and a listener on the
  // loopback for the child to try.
  wchar_t userFile[MAX_PATH + 32];
  // The path ends in a backslash, so the name can be appended directly. Its 25 characters and the
  // terminator fit in the 32 extra places of the buffer.
  GetTempPathW(MAX_PATH, userFile);
  std::wcscat(userFile, L"dorpane-sandbox-probe.txt");
  const HANDLE file =
      CreateFileW(userFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "x", 1, &written, nullptr);
  // Must be closed before the child starts: it was opened without sharing, and the child's own
  // open would fail for that reason instead of the sandbox's.
  CloseHandle(file);
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int addressBytes = sizeof(address);
  // The port is still 0, so the system picks a free one; getsockname below reads it back for the
  // command line.
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  listen(listener, 4);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &addressBytes);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // With the program name this makes the seven arguments wmain expects: child, handle value,
  // process id, desktop, file, port. Numbers are decimal on both sides, and the file path is
  // quoted because it may contain spaces.
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" child " +
                             std::to_wstring(reinterpret_cast<uintptr_t>(parentsHandle)) + L" " +
                             std::to_wstring(GetCurrentProcessId()) + L" " + desktopName + L" \"" +
                             userFile + L"\" " + std::to_wstring(ntohs(address.sin_port));
  STARTUPINFOEXW startup = {};
  // The size of the extended structure, as EXTENDED_STARTUPINFO_PRESENT requires; with the plain
  // size the attribute list would not be accepted.
  startup.StartupInfo.cb = sizeof(startup);
  // Null leaves the child on the desktop of its parent.
  startup.StartupInfo.lpDesktop = desktop ? &desktopPath[0] : nullptr;
  startup.lpAttributeList = list;
  PROCESS_INFORMATION started = {};
  std::printf("  restricted token made: %s; mitigations asked for: %s\n", token ? "yes" : "no",
              parts.mitigations ? (asked ? "yes" : "refused") : "no");
  // Started suspended so that it is in the job before its first instruction runs; otherwise it
  // could make its tries before the limits apply. Without a token nothing is started.
  if (!token || !CreateProcessAsUserW(token, self, &commandLine[0], nullptr, nullptr, FALSE,
                                      CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                      nullptr, &startup.StartupInfo, &started)) {
    std::printf("  the child did not start (error %lu)\n", GetLastError());
  } else {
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
  }
  closesocket(listener);
  WSACleanup();
  DeleteFileW(userFile);
  if (desktop) CloseDesktop(desktop);
  if (capabilities.AppContainerSid) FreeSid(capabilities.AppContainerSid);
  DeleteProcThreadAttributeList(list);
  CloseHandle(token);
  // The last handle to the job, so with kill-on-close a child that outlasted the wait ends here.
  CloseHandle(job);
  CloseHandle(parentsHandle);
}

}  // namespace

// One program in three roles, told apart by the argument count: 2 is the process a child managed
// to start, 7 with "child" is the sandboxed child, and anything else is the parent that runs the
// probes.
int wmain(int argc, wchar_t** argv) {
  if (argc == 2) return 0;  // the child's child
  if (argc == 7 && std::wcscmp(argv[1], L"child") == 0) {
    const ChildArguments arguments = {
        reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::wcstoull(argv[2], nullptr, 10))),
        static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)), argv[4], argv[5],
        static_cast<unsigned short>(std::wcstoul(argv[6], nullptr, 10))};
    return static_cast<int>(ChildTries(arguments));
  }
  // Each line as it is found, also when a part hangs.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // Wine's ntdll exports wine_get_version and that of Windows does not.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  std::printf("under Wine: %s\n", GetProcAddress(ntdll, "wine_get_version") ? "yes" : "no");
  std::printf("without mitigations:\n");
  // The baseline of token and job alone, to compare the other two runs with. Each run makes its
  // own token, job and event.
  Probe({false, false, false});
  std::printf("with mitigations:\n");
  Probe({true, false, false});
  std::printf("in an AppContainer without capabilities, on a desktop of its own:\n");
  // Mitigations stay off here, so differences from the first run come from the container and the
  // desktop.
  Probe({false, true, true});
  return 0;
}
