/*
 * Works out the sandbox as sets of bits: PartsToAsk picks the parts for a system, PartsToStartWith
 * drops those that may be left out, and PartsMissing holds the renderer's report against what was
 * asked.
 */
#include "renderer/sandbox_parts.h"

#include <cwchar>

bool HasMitigations(SandboxSystem system) {
  return system.major >= 10 && system.build >= 10586;
}

uint32_t PartsToAsk(SandboxSystem system) {
  const bool windows8 = system.major > 6 || (system.major == 6 && system.minor >= 2);
  return kSandboxLowIntegrity | (system.wine32 ? 0u : kSandboxDesktop) |
         (windows8 ? kSandboxAppContainer : 0u) |
         (HasMitigations(system) ? kSandboxMitigations : 0u);
}

uint32_t PartsToStartWith(uint32_t asked, uint32_t failed, bool underWine) {
  failed &= asked;
  if (failed & kSandboxLowIntegrity) return 0;
  const uint32_t excused = underWine ? kSandboxPartsWineLacks : 0u;
  if (failed & ~excused) return 0;
  return asked & ~failed;
}

uint32_t PartsMissing(uint32_t asked, uint32_t found, bool underWine) {
  // With 0x17 asked and 0x0c found (the desktop and "Wine, unchecked"), found grows to 0x1f under
  // Wine and nothing is missing; elsewhere 0x13 is.
  if (underWine && (found & kSandboxWineUnchecked)) found |= asked & kSandboxSeenFromInside;
  return asked & ~found;
}

std::wstring RendererDesktopName(uint64_t id) {
  std::wstring name = L"dorpane-renderers-";
  // Highest digit first with leading zeros kept, so the name ends in 16 digits for any id: 0x2a
  // gives fourteen zeros, then 2a.
  for (int shift = 60; shift >= 0; shift -= 4) {
    name += L"0123456789abcdef"[(id >> shift) & 15];
  }
  return name;
}

bool StartNamesDesktop(const wchar_t* startDesktop, uint64_t id) {
  if (!startDesktop) return false;
  const wchar_t* slash = std::wcsrchr(startDesktop, L'\\');
  return RendererDesktopName(id) == (slash ? slash + 1 : startDesktop);
}
