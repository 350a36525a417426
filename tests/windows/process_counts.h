// What this process holds, counted the way that works under Wine too, for
// tests that check that nothing is left behind.
#pragma once

#include <windows.h>

// Threads of this process (a toolhelp snapshot).
int ThreadCount();
// Open handles of this process. GetProcessHandleCount is a stub under Wine,
// so every handle value a test process can reach is probed instead.
int HandleCount();
// Polls, for up to a minute, until both counts are back to these (threads
// end on their own after the work they served is given up).
bool CountsReturnTo(int threads, int handles);
