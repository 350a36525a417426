#include "render_client/renderer_sandbox.h"

#include <windows.h>
#include <aclapi.h>
#include <bcrypt.h>

#include "render_client/section_security.h"
#include "renderer/wine_detect.h"

namespace {

// The profile's name: one AppContainer for every renderer of this user.
constexpr wchar_t kContainerName[] = L"dorpane.renderer";

// What the plug-in makes once per host process and keeps: made again at a
// later start when it could not be made, so that no failure is for good.
struct PluginSandbox {
  SRWLOCK lock = SRWLOCK_INIT;
  PSID container = nullptr;  // from userenv, freed with FreeSid
  bool fontsReadable = false;
  bool programReadable = false;
  HDESK desktop = nullptr;
  uint64_t desktopId = 0;
  std::wstring desktopPath;
};
PluginSandbox plugin;

template <typename Function>
Function Find(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}

// The AppContainer's SID from its profile: made on the first start, found
// by its name on later ones (and in later host processes).
PSID ContainerSid() {
  using CreateProfile = HRESULT(WINAPI*)(PCWSTR, PCWSTR, PCWSTR, PSID_AND_ATTRIBUTES, DWORD, PSID*);
  using DeriveSid = HRESULT(WINAPI*)(PCWSTR, PSID*);
  // Kept loaded for the host's life once loaded: a system DLL.
  const HMODULE userenv = LoadLibraryW(L"userenv.dll");
  const auto create = Find<CreateProfile>(userenv, "CreateAppContainerProfile");
  const auto derive = Find<DeriveSid>(userenv, "DeriveAppContainerSidFromAppContainerName");
  if (!create || !derive) return nullptr;
  PSID sid = nullptr;
  const HRESULT made = create(kContainerName, L"dorpane renderer",
                              L"Draws SVG files for the dorpane viewer plug-in, without "
                              L"access to the user's files or the network.",
                              nullptr, 0, &sid);
  if (made == HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)) {
    if (FAILED(derive(kContainerName, &sid))) return nullptr;
  } else if (FAILED(made)) {
    return nullptr;
  }
  return sid;
}

// Read (and execute) on a file or folder granted to the AppContainer, and
// to what a folder holds by inheritance; false when it cannot be granted.
bool GrantRead(const wchar_t* path, PSID container, DWORD inheritance) {
  using GetSecurity = DWORD(WINAPI*)(LPCWSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*, PSID*,
                                     PACL*, PACL*, PSECURITY_DESCRIPTOR*);
  using SetEntries = DWORD(WINAPI*)(ULONG, PEXPLICIT_ACCESS_W, PACL, PACL*);
  using SetSecurity =
      DWORD(WINAPI*)(LPWSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL, PACL);
  const HMODULE advapi = LoadLibraryW(L"advapi32.dll");
  const auto getSecurity = Find<GetSecurity>(advapi, "GetNamedSecurityInfoW");
  const auto setEntries = Find<SetEntries>(advapi, "SetEntriesInAclW");
  const auto setSecurity = Find<SetSecurity>(advapi, "SetNamedSecurityInfoW");
  bool granted = false;
  PACL old = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (getSecurity && setEntries && setSecurity &&
      getSecurity(path, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old,
                  nullptr, &descriptor) == ERROR_SUCCESS) {
    EXPLICIT_ACCESS_W read = {};
    read.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
    read.grfAccessMode = GRANT_ACCESS;
    read.grfInheritance = inheritance;
    read.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    read.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
    read.Trustee.ptstrName = static_cast<LPWSTR>(container);
    PACL merged = nullptr;
    if (setEntries(1, &read, old, &merged) == ERROR_SUCCESS) {
      granted = setSecurity(const_cast<LPWSTR>(path), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, merged, nullptr) == ERROR_SUCCESS;
      LocalFree(merged);
    }
    LocalFree(descriptor);
  }
  if (advapi) FreeLibrary(advapi);
  return granted;
}

// The user's own fonts (%LOCALAPPDATA%\Microsoft\Windows\Fonts, which
// lunasvg_hooks/font_sources.cpp reads) made readable to the AppContainer,
// files and folders within inheriting it; the system's Fonts folder is
// readable by every AppContainer already. True when there is nothing to
// grant (no such folder).
bool GrantUserFonts(PSID container) {
  wchar_t folder[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH - 32) return true;
  wcscat(folder, L"\\Microsoft\\Windows\\Fonts");
  if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) return true;
  return GrantRead(folder, container, SUB_CONTAINERS_AND_OBJECTS_INHERIT);
}

bool ContainerReady(const wchar_t* program) {
  if (!plugin.container) plugin.container = ContainerSid();
  // An AppContainer reads only what is granted to it: a renderer program in
  // the user's profile (where a plug-in is often installed) could not even
  // be loaded without this. Where the file's owner cannot be changed (a
  // program folder of the system's, readable by every AppContainer) the
  // grant fails and the start goes on: one that still cannot load the
  // program fails as a start does, and is retried.
  if (plugin.container && !plugin.programReadable) {
    plugin.programReadable = GrantRead(program, plugin.container, NO_INHERITANCE);
  }
  // The user's fonts are not the sandbox: without them a drawing falls back
  // to the system's fonts, as for any family not installed.
  if (plugin.container && !plugin.fontsReadable) plugin.fontsReadable = GrantUserFonts(plugin.container);
  return plugin.container != nullptr;
}

bool DesktopReady() {
  if (plugin.desktop) return true;
  uint64_t id = 0;
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&id), sizeof(id),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    return false;
  }
  wchar_t station[256] = {};
  DWORD bytes = 0;
  if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_NAME, station,
                                 sizeof(station) - sizeof(wchar_t), &bytes)) {
    return false;
  }
  const std::wstring name = RendererDesktopName(id);
  // Under Wine, processes started for a desktop that grants them nothing
  // are not ended reliably (TerminateProcess leaves them listed, an unload
  // waits on them): there it keeps the default security
  // (docs/robustness.md).
  SECURITY_ATTRIBUTES security = {sizeof(security),
                                  RunsUnderWine() ? nullptr : RendererDesktopSecurity(), FALSE};
  // The plug-in's handle needs no access of its own: it only keeps the
  // desktop alive for the renderers started for it.
  plugin.desktop = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, DESKTOP_ENUMERATE, &security);
  if (!plugin.desktop) return false;
  plugin.desktopId = id;
  plugin.desktopPath = std::wstring(station) + L"\\" + name;
  return true;
}

}  // namespace

SandboxSystem CurrentSandboxSystem() {
  using GetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto getVersion = Find<GetVersionFunction>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  // The 32-bit plug-in under Wine goes without the desktop (PartsToAsk).
#ifdef _WIN64
  const bool wine32 = false;
#else
  const bool wine32 = RunsUnderWine();
#endif
  if (!getVersion || getVersion(&version) != 0) return {0, 0, 0, wine32};
  return {version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber, wine32};
}

bool PrepareSandbox(const wchar_t* program, SandboxRequest& request) {
  const uint32_t asked = PartsToAsk(CurrentSandboxSystem());
  AcquireSRWLockExclusive(&plugin.lock);
  uint32_t failed = 0;
  if ((asked & kSandboxAppContainer) && !ContainerReady(program)) failed |= kSandboxAppContainer;
  if ((asked & kSandboxDesktop) && !DesktopReady()) failed |= kSandboxDesktop;
  request.asked = PartsToStartWith(asked, failed, RunsUnderWine());
  if (request.asked & kSandboxAppContainer) {
    // No capability: neither the network nor any of the user's libraries.
    request.capabilities = {plugin.container, nullptr, 0, 0};
  }
  if (request.asked & kSandboxDesktop) {
    request.desktop = plugin.desktopPath;
    request.desktopId = plugin.desktopId;
  }
  ReleaseSRWLockExclusive(&plugin.lock);
  return request.asked != 0;
}

void EndRendererSandbox() {
  AcquireSRWLockExclusive(&plugin.lock);
  if (plugin.desktop) CloseDesktop(plugin.desktop);
  plugin.desktop = nullptr;
  if (plugin.container) {
    using FreeSidFunction = PVOID(WINAPI*)(PSID);
    const HMODULE advapi = LoadLibraryW(L"advapi32.dll");
    if (const auto freeSid = Find<FreeSidFunction>(advapi, "FreeSid")) freeSid(plugin.container);
    if (advapi) FreeLibrary(advapi);
  }
  plugin.container = nullptr;
  plugin.fontsReadable = false;
  plugin.programReadable = false;
  ReleaseSRWLockExclusive(&plugin.lock);
}
