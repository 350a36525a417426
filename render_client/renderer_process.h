// One renderer process of the plug-in's own (renderer/renderer_main.cpp),
// started from the plug-in's folder and contained as far as the system
// allows:
// - a job object that ends it when the job's handle closes (the plug-in
//   unloads, or the host ends), with a per-process memory limit, no UI
//   access, and no error dialog when it crashes;
// - a restricted token at low integrity, where the system grants one; else
//   it starts with the host's token (startedRestricted says which);
// - it inherits exactly four handles: the control section, the request and
//   done events, and a read-only handle of the bytes window
//   (renderer/renderer_protocol.h).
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
  bool startedRestricted;
};

enum class RendererStart {
  kStarted,
  kMissing,  // no renderer program beside the plug-in
  kFailed,   // it is there, but it could not be started or contained
};

// True when the renderer started is the 64-bit one: on a 64-bit Windows,
// unless the environment variable DORPANE_RENDERER_PROGRAM, which only tests
// set, is dorpane-render32.exe in a 32-bit plug-in.
bool StartsRenderer64();
// Closes the handle if it is open; null afterwards.
void CloseIfOpen(HANDLE& handle);
// memoryCap: the job's per-process limit in bytes.
RendererStart StartRenderer(uint64_t memoryCap, RendererProcess& renderer);
// Ends the process (if it still runs) and waits for it to be gone, then
// lets go of everything; all zero afterwards. Safe on an all-zero one.
void EndRenderer(RendererProcess& renderer);
