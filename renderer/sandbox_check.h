// The renderer's check of its own sandbox at its start, before it serves:
// each part the plug-in asked for (renderer/sandbox_parts.h) looked at from
// inside. The token: integrity low or less, and for an AppContainer the
// token's AppContainer flag with no capability. The mitigations: as the
// system reports them for this process. Under Wine, which reports every
// token as High, has no AppContainers and enforces no mitigation, neither
// is looked at ("Wine, unchecked"). The desktop: the one this process's start names
// (its start parameters, read without user32, which the renderer never
// loads and so never connects to any desktop) is the plug-in's.
#pragma once

#include <cstdint>

// The SandboxPart bits found of `asked`; desktopId names the plug-in's
// desktop.
uint32_t CheckOwnSandbox(uint32_t asked, uint64_t desktopId);
