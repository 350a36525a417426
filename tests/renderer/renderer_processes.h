// The renderer processes this test program has started (directly or through
// the plug-in it loaded), found by a toolhelp snapshot: children of this
// process whose program is a dorpane renderer.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

std::vector<DWORD> RendererProcessIds();
// The program file name of one of them; empty when it is gone.
std::wstring RendererProgram(DWORD id);
// Ends every renderer child; returns how many it ended.
int KillRenderers();
// Suspends every thread of every renderer child; returns how many threads.
int SuspendRenderers();
