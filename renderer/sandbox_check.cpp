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

bool LowIntegrity(HANDLE token, GetTokenInformationFunction information) {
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
  FreeLibrary(advapi);
  return found;
}

bool StartedForDesktop(uint64_t desktopId) {
  STARTUPINFOW start = {};
  start.cb = sizeof(start);
  GetStartupInfoW(&start);
  return StartNamesDesktop(start.lpDesktop, desktopId);
}

}  // namespace

uint32_t CheckOwnSandbox(uint32_t asked, uint64_t desktopId) {
  uint32_t found = RunsUnderWine() ? kSandboxWineUnchecked : CheckOwnToken() & asked;
  if ((asked & kSandboxDesktop) && StartedForDesktop(desktopId)) found |= kSandboxDesktop;
  return found;
}
