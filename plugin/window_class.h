// The viewer window class "dorpane": one registration per process, made on
// the host's UI thread by the first ListLoadW that succeeds, kept until the
// module is unloaded.
#pragma once

#include <windows.h>

// Registers the class unless it already is; returns its atom, 0 on failure
// (a later call tries again).
ATOM EnsureViewerClass();

// Removes the class if it was registered; called when the module unloads.
void UnregisterViewerClass();
