// Whether this process runs under Wine, which accepts a restricted,
// low-integrity token but reports every token as High and enforces none:
// the one place where the renderer's own check of its token is skipped
// (docs/robustness.md says what that leaves). Wine's ntdll exports
// wine_get_version; Windows's never does.
#pragma once

#include <windows.h>

inline bool RunsUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
