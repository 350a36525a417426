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
// In a 32-bit process, waits (up to a minute) until no more than this many
// threads run: the emulator that runs 32-bit Wine here ends a program that
// starts and ends many threads at once, so a test that makes them in a loop
// lets each go before the next. Nothing in a 64-bit process.
void LetThreadsEndIn32Bit(int threads);
