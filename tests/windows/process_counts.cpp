/*
 * Takes both counts afresh on each call and keeps no state; the two waits poll them against a
 * deadline of 60 seconds.
 */
#include "process_counts.h"

#include <tlhelp32.h>

namespace {

// Handles are numbered from 4 in steps of 4, the lowest free first; a test
// process holds a few hundred.
constexpr ULONG_PTR kProbedHandles = 8192;

}  // namespace

int ThreadCount() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    // A thread snapshot covers the whole system whatever process id it is given, so the owner is
    // compared here.
    count += entry.th32OwnerProcessID == GetCurrentProcessId();
  }
  // Left open, the snapshot would itself raise the next HandleCount.
  CloseHandle(snapshot);
  return count;
}

int HandleCount() {
  int count = 0;
  for (ULONG_PTR value = 4; value <= 4 * kProbedHandles; value += 4) {
    DWORD flags = 0;
    // The call succeeds only for an open handle; values 4 to 32768 are tried.
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != 0;
  }
  return count;
}

bool CountsReturnTo(int threads, int handles) {
  const ULONGLONG giveUp = GetTickCount64() + 60000;
  do {
    if (ThreadCount() == threads && HandleCount() == handles) return true;
    Sleep(10);
  } while (GetTickCount64() < giveUp);
  return false;
}

void LetThreadsEndIn32Bit(int threads) {
  if (sizeof(void*) != 4) return;
  const ULONGLONG giveUp = GetTickCount64() + 60000;
  while (ThreadCount() > threads && GetTickCount64() < giveUp) Sleep(10);
}
