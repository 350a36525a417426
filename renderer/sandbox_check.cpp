/*
 * Reads the process's own token, mitigation policies and start parameters and turns each into
 * SandboxPart bits. CheckOwnSandbox drives the rest: it settles first whether Wine is running,
 * since the token and the mitigations are looked at only when it is not, then checks the desktop
 * in either case. A query that fails or a function that cannot be found leaves its bit clear, so
 * an error reads as a part not found.
 */
#include "renderer/sandbox_check.h"

#include <windows.h>

#include "renderer/sandbox_parts.h"
#include "renderer/wine_detect.h"

namespace {

// advapi32 is reached by name: the renderer imports only kernel32 and the
// C runtime.
using OpenProcessTokenFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE*);
using GetTokenInformationFunction =
    BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, void*, DWORD, DWORD*);

// The last sub-authority of the label's SID is the integrity level: low is 0x1000 and passes,
// medium is 0x2000 and does not.
bool LowIntegrity(HANDLE token, GetTokenInformationFunction information) {
  // The system writes the SID into this same buffer, behind the structure that points to it, so
  // the buffer must be larger than TOKEN_MANDATORY_LABEL and outlive `sid`.
  alignas(8) uint8_t label[64] = {};
  DWORD bytes = 0;
  if (!information(token, TokenIntegrityLevel, label, sizeof(label), &bytes)) return false;
  const SID* sid =
      static_cast<const SID*>(reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(label)->Label.Sid);
  return sid && sid->SubAuthorityCount > 0 &&
         sid->SubAuthority[sid->SubAuthorityCount - 1] <= SECURITY_MANDATORY_LOW_RID;
}

// An AppContainer's token that holds no capability: no network, none of
// the user's libraries.
bool AppContainerWithoutCapabilities(HANDLE token, GetTokenInformationFunction information) {
  DWORD appContainer = 0;
  DWORD bytes = 0;
  if (!information(token, TokenIsAppContainer, &appContainer, sizeof(appContainer), &bytes) ||
      !appContainer) {
    return false;
  }
  // A capability list too long for the buffer fails the query, which gives false, the same answer
  // as a count above zero.
  alignas(8) uint8_t groups[256] = {};
  if (!information(token, TokenCapabilities, groups, sizeof(groups), &bytes)) return false;
  return reinterpret_cast<const TOKEN_GROUPS*>(groups)->GroupCount == 0;
}

uint32_t CheckOwnToken() {
  const HMODULE advapi = LoadLibraryW(L"advapi32.dll");
  if (!advapi) return 0;
  const auto openToken = reinterpret_cast<OpenProcessTokenFunction>(
      reinterpret_cast<void*>(GetProcAddress(advapi, "OpenProcessToken")));
  const auto information = reinterpret_cast<GetTokenInformationFunction>(
      reinterpret_cast<void*>(GetProcAddress(advapi, "GetTokenInformation")));
  HANDLE token = nullptr;
  uint32_t found = 0;
  if (openToken && information && openToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    if (LowIntegrity(token, information)) found |= kSandboxLowIntegrity;
    if (AppContainerWithoutCapabilities(token, information)) found |= kSandboxAppContainer;
    CloseHandle(token);
  }
  // Both function pointers point into advapi32, so it is let go only after the last call through
  // them.
  FreeLibrary(advapi);
  return found;
}

// The mitigations as the system reports them for this process
// (GetProcessMitigationPolicy, reached by name: Windows 8 and later).
bool Mitigated() {
  using QueryFunction = BOOL(WINAPI*)(HANDLE, PROCESS_MITIGATION_POLICY, void*, SIZE_T);
  const auto query = reinterpret_cast<QueryFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetProcessMitigationPolicy")));
  PROCESS_MITIGATION_DYNAMIC_CODE_POLICY code = {};
  PROCESS_MITIGATION_IMAGE_LOAD_POLICY images = {};
  return query &&
         query(GetCurrentProcess(), ProcessDynamicCodePolicy, &code, sizeof(code)) &&
         query(GetCurrentProcess(), ProcessImageLoadPolicy, &images, sizeof(images)) &&
         code.ProhibitDynamicCode && images.NoRemoteImages && images.NoLowMandatoryLabelImages &&
         images.PreferSystem32Images;
}

bool StartedForDesktop(uint64_t desktopId) {
  STARTUPINFOW start = {};
  start.cb = sizeof(start);
  GetStartupInfoW(&start);
  return StartNamesDesktop(start.lpDesktop, desktopId);
}

}  // namespace

uint32_t CheckOwnSandbox(uint32_t asked, uint64_t desktopId) {
  uint32_t found = 0;
  if (RunsUnderWine()) {
    found = kSandboxWineUnchecked;
  } else {
    // Masked, so that a part the token happens to show but that was not asked for is not reported.
    found = CheckOwnToken() & asked;
    if ((asked & kSandboxMitigations) && Mitigated()) found |= kSandboxMitigations;
  }
  if ((asked & kSandboxDesktop) && StartedForDesktop(desktopId)) found |= kSandboxDesktop;
  return found;
}
