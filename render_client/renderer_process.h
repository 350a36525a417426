// One renderer process of the plug-in's own (renderer/renderer_main.cpp),
// started from the plug-in's folder in the least sandbox it may run in, or
// not at all:
// - a restricted token (no privileges) at low integrity, through
//   CreateProcessAsUser: never the host's own token;
// - a job object that ends it when the job's handle closes (the plug-in
//   unloads, or the host ends), with one active process, a memory limit for
//   the process and the job, every UI restriction (handles, desktop,
//   clipboard, global atoms, system settings) and no error dialog when it
//   crashes; each limit set or the start fails;
// - the renderer confirms at its start each part of its sandbox asked for
//   (renderer/sandbox_check.h); one that reports less is ended.
// Where the system has them, more (render_client/renderer_sandbox.h): an
// AppContainer without capabilities (Windows 8 and later), a desktop of the
// plug-in's own; and process mitigations (Windows 10 and later): no child
// processes, no dynamic code, no images from remote or low-integrity
// places, System32 first. Each part the system has is made, or the start
// fails (under Wine, a part it lacks is left out). It inherits no handle: the four it
// needs are duplicated into it while it is suspended, each with the least
// access it needs, and its environment holds only SystemRoot and
// LOCALAPPDATA (the user's font folder).
// A 64-bit Windows always runs the 64-bit renderer, also for the 32-bit
// plug-in, so drawings a 2 GB address space cannot hold still draw.
#pragma once

#include <windows.h>

#include <cstdint>

#include "renderer/renderer_protocol.h"

struct RendererProcess {
  HANDLE process;
  HANDLE job;
  HANDLE controlSection;
  RendererControl* control;  // mapped here for the process's life
  HANDLE request;
  HANDLE done;
  HANDLE bytesWindow;
  char* window;  // the bytes window, mapped here writable for the process's life
  uint32_t sandboxAsked;  // the SandboxPart bits its start asked for
};

enum class RendererStart {
  kStarted,     // and confirmed that it runs restricted, at this version
  kMissing,     // no renderer program beside the plug-in
  kFailed,      // it is there, but it did not start, or ended before it served
  kNoSandbox,   // its token, job or limits could not be made
  kUnverified,  // it did not confirm that it runs restricted
  kMismatch,    // it speaks another version of the protocol
  kCancelled,   // the caller's cancel flag was set while it started
};

// True when the renderer started is the 64-bit one: on a 64-bit Windows,
// unless the environment variable DORPANE_RENDERER_PROGRAM, which only tests
// set, is dorpane-render32.exe in a 32-bit plug-in.
bool StartsRenderer64();
// Closes the handle if it is open; null afterwards.
void CloseIfOpen(HANDLE& handle);
// memoryCap: the job's limit in bytes. Waits until the renderer serves, it
// ends, or cancel is set.
RendererStart StartRenderer(uint64_t memoryCap, const volatile int32_t* cancel,
                            RendererProcess& renderer);
// Ends the process (if it still runs) and waits for it to be gone, then
// lets go of everything; all zero afterwards. Safe on an all-zero one.
void EndRenderer(RendererProcess& renderer);
