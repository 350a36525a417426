// The parts of a renderer's sandbox above the least one that the plug-in
// makes for a start (renderer/sandbox_parts.h says which the system has):
// - an AppContainer without capabilities (Windows 8 and later), from a
//   profile of the plug-in's own; userenv.dll is loaded by name, so that the
//   plug-in still loads on Windows 7. The renderer's token is then the
//   AppContainer's, made by the system from the restricted low-integrity
//   one: it reads only what is granted to every AppContainer (the system's
//   folders, the system's fonts) or to this one (the user's own fonts
//   folder, granted read once per host process, and the renderer program
//   itself), and has no network.
// - a desktop of the plug-in's own, one per host process, whose access list
//   grants nobody anything: the renderer, started for it, never connects to
//   a desktop (it loads no user32); one taken over that does is refused
//   there instead of reaching the user's windows.
// A part the system has that cannot be made fails the start; under Wine a
// part Wine lacks is left out (PartsToStartWith).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "renderer/sandbox_parts.h"

// What one start asks for, and what the process start needs for it.
struct SandboxRequest {
  uint32_t asked = 0;  // SandboxPart bits
  SECURITY_CAPABILITIES capabilities = {};  // with kSandboxAppContainer
  std::wstring desktop;                     // "window station\desktop"
  uint64_t desktopId = 0;
};

SandboxSystem CurrentSandboxSystem();
// Makes each part the system has for a start of program; false when the
// start must not go on.
bool PrepareSandbox(const wchar_t* program, SandboxRequest& request);
// Lets go of the plug-in's desktop, when the host unloads the plug-in
// (after its renderers ended).
void EndRendererSandbox();
