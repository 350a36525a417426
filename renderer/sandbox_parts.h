// The parts of a renderer's sandbox, what the plug-in asks for on a given
// system, and whether what a renderer found of its own sandbox is all that
// was asked: the decisions of the sandbox that need no Windows, shared by
// the plug-in (render_client/renderer_sandbox.h) and the renderer
// (renderer/sandbox_check.h), and tested natively.
//
// The least sandbox is a restricted low-integrity token in a job with
// kill-on-close and one active process: below it no renderer starts. The
// parts above it apply where the system has them; a part the system has but
// that cannot be made is a failed start, except a part Wine lacks, which is
// left out only when the plug-in runs under Wine.
#pragma once

#include <cstdint>
#include <string>

// One bit each, in what the plug-in asks for (RendererControl::sandboxAsked)
// and in what the renderer found (RendererControl::sandbox).
enum SandboxPart : uint32_t {
  kSandboxLowIntegrity = 1u << 0,  // a token of low integrity or less
  kSandboxAppContainer = 1u << 1,  // an AppContainer's token without capabilities
  kSandboxDesktop = 1u << 2,       // started for the plug-in's own desktop
  // Found only: under Wine, which reports every token as High, has no
  // AppContainers and enforces no mitigation, the parts a process sees of
  // itself (kSandboxSeenFromInside) could not be looked at.
  kSandboxWineUnchecked = 1u << 3,
  // No dynamic code, no images from remote or low-label places, System32
  // first (the child-process policy is asked for too, but cannot be read
  // back before Windows 10 version 1709).
  kSandboxMitigations = 1u << 4,
};
constexpr uint32_t kSandboxSeenFromInside =
    kSandboxLowIntegrity | kSandboxAppContainer | kSandboxMitigations;
// What Wine does not implement (docs/robustness.md): left out there, and
// only there, when it cannot be made.
constexpr uint32_t kSandboxPartsWineLacks = kSandboxAppContainer;

struct SandboxSystem {
  uint32_t major;  // the system's version, as RtlGetVersion tells it
  uint32_t minor;
  uint32_t build;
  // A 32-bit plug-in under Wine, where the desktop is left out: with it,
  // the plug-in stayed loaded after the host unloaded it and kept serving
  // from its earlier renderers (docs/robustness.md).
  bool wine32;
};

// Whether the system knows every process mitigation a renderer asks for
// (Windows 10 version 1511 and later): asked for elsewhere, an unknown one
// fails the start.
bool HasMitigations(SandboxSystem system);
// Every part the system has: the least sandbox's token, a desktop of the
// plug-in's own, from Windows 8 an AppContainer (asked for under Wine too
// when its version says 8 or later, and left out when it cannot be made),
// and the mitigations where HasMitigations.
uint32_t PartsToAsk(SandboxSystem system);
// The parts a start goes on with when the plug-in could not make `failed`
// of `asked`; 0 when it must not start at all (a failed part Windows has,
// or the least sandbox's).
uint32_t PartsToStartWith(uint32_t asked, uint32_t failed, bool underWine);
// The asked parts the renderer's report does not confirm; 0 when it may
// serve. Under Wine (as the plug-in itself finds) "Wine, unchecked" stands
// for the parts seen from inside.
uint32_t PartsMissing(uint32_t asked, uint32_t found, bool underWine);

// The name of the plug-in's desktop for renderers, from a random number.
std::wstring RendererDesktopName(uint64_t id);
// Whether a process's start names that desktop (as
// "window station\desktop", or the desktop alone).
bool StartNamesDesktop(const wchar_t* startDesktop, uint64_t id);
