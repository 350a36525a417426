// One worker thread per document, made on its first request, runs the
// document's jobs one at a time (render_job.h). The owner's thread and the
// worker meet only under the document's lock:
//
//   owner                         worker
//   RequestRender -> pending ---> takes it, clears the cancel flag, runs it
//   (cancels the running job)     without the lock
//   TakeRender   <- result  <---- keeps it if it is the newest, posts notify
//   CloseFileRenders --------> sees closing, ends; the last of the two
//                                 references frees the document
//   WaitForParseVerdict <- stage <- the job's stages as it reaches them
//
// Tickets count up from 1. A request is finished once the worker has run it,
// or once a newer request or a cancel dropped it before it ran. The cancel
// flag is the running job's budget flag: setting it ends the render at the
// budget's next charge, in this process or in a renderer.
//
// The worker holds a reference on this module for its life and drops it as
// its last act (FreeLibraryAndExitThread), so the host may unload the plug-in
// while a render runs: the code stays until the worker is gone.
#include "render_client/file_renders.h"

#include <algorithm>
#include <new>

#include "render_client/render_job.h"
#include "render_client/renderer_pool.h"

struct FileRenders {
  FileBytes bytes;
  JobState state;  // the worker's alone while it runs

  CRITICAL_SECTION lock;          // guards everything below
  CONDITION_VARIABLE workArrived;  // a pending request, or closing
  CONDITION_VARIABLE jobFinished;
  int references;  // the owner until it closes, the worker while it lives
  bool workerStarted;
  HMODULE workerModule;  // the worker's reference on this module
  bool closing;
  uint32_t lastTicket;     // the newest request's
  uint32_t finishedUpTo;   // every ticket up to here has finished,
  uint32_t runningTicket;  // except this one while it runs (0: none)
  JobStage runningStage;   // how far it has got
  ULONGLONG runningSince;  // GetTickCount64 when it began
  ULONGLONG parseBegan;    // GetTickCount64 when it reached kParsing
  bool hasPending;
  RenderRequest pending;
  bool hasResult;
  RenderResult result;  // of the newest request that finished
  volatile int32_t cancel;
};

namespace {

constexpr SIZE_T kWorkerStack = 1 << 20;

void DropResult(FileRenders* document) {
  if (document->hasResult && document->result.bitmap) DeleteObject(document->result.bitmap);
  document->hasResult = false;
}

void FreeDocument(FileRenders* document) {
  ReleaseRendererLease(document->state.renderer);
  ReleaseFileBytes(document->bytes);
  DropResult(document);
  DeleteCriticalSection(&document->lock);
  delete document;
}

// Drops a reference; the last one frees the document. Called under the lock,
// which it leaves.
void ReleaseLocked(FileRenders* document) {
  const bool last = --document->references == 0;
  LeaveCriticalSection(&document->lock);
  if (last) FreeDocument(document);
}

// A request not yet taken by the worker is finished the moment it is
// dropped; waiters hear of it.
void DropPendingLocked(FileRenders* document) {
  if (!document->hasPending) return;
  document->hasPending = false;
  document->finishedUpTo = document->lastTicket;
  WakeAllConditionVariable(&document->jobFinished);
}

bool IsFinishedLocked(const FileRenders* document, uint32_t ticket) {
  return ticket <= document->finishedUpTo && ticket != document->runningTicket;
}

// Waits for a request under the lock; false once the document is closing.
bool TakePending(FileRenders* document, RenderRequest& request, uint32_t& ticket) {
  while (!document->closing && !document->hasPending) {
    SleepConditionVariableCS(&document->workArrived, &document->lock, INFINITE);
  }
  if (document->closing) return false;
  request = document->pending;
  ticket = document->lastTicket;
  document->hasPending = false;
  document->runningTicket = ticket;
  document->runningStage = JobStage::kHandingOver;
  document->runningSince = GetTickCount64();
  document->cancel = 0;
  return true;
}

// The running job's stages, from the worker while it runs the job.
void ReachedStage(void* context, JobStage stage) {
  auto* document = static_cast<FileRenders*>(context);
  EnterCriticalSection(&document->lock);
  document->runningStage = stage;
  if (stage == JobStage::kParsing) document->parseBegan = GetTickCount64();
  WakeAllConditionVariable(&document->jobFinished);
  LeaveCriticalSection(&document->lock);
}

// Keeps the outcome when its request is still the newest (else nobody will
// take it), and marks the request finished. Under the lock.
void FinishLocked(FileRenders* document, uint32_t ticket, const RenderResult& finished) {
  const bool newest = ticket == document->lastTicket && !document->closing;
  if (newest) {
    DropResult(document);
    // A render that drew though a newer request already cancelled it is
    // still the newest one's picture; one cancelled counts as cancelled.
    // Timed from when a renderer took it, when it said so: a renderer's
    // start is no part of what the next render of the document will take.
    const ULONGLONG began = document->parseBegan >= document->runningSince
                                ? document->parseBegan
                                : document->runningSince;
    const ULONGLONG took = GetTickCount64() - began;
    document->result = finished;
    document->result.ticket = ticket;
    document->result.milliseconds = static_cast<uint32_t>(took < UINT32_MAX ? took : UINT32_MAX);
    document->hasResult = true;
  } else if (finished.bitmap) {
    DeleteObject(finished.bitmap);
  }
  document->runningTicket = 0;
  if (ticket > document->finishedUpTo) document->finishedUpTo = ticket;
  WakeAllConditionVariable(&document->jobFinished);
}

// The worker's exception boundary: whatever a job throws (no memory for
// the pool's records, say) fails that job only, and the worker goes on to
// the next one.
RenderResult RunGuarded(const RenderJob& job, JobState& state) {
  try {
    return RenderWithRenderer(job, state);
  } catch (...) {
    return {0, {RenderEnd::kNoMemory, {0, 0}, 0}, nullptr, 0};
  }
}

DWORD WINAPI WorkerMain(void* parameter) {
  auto* document = static_cast<FileRenders*>(parameter);
  EnterCriticalSection(&document->lock);
  // Read now: the document may be gone by the time the thread exits.
  const HMODULE module = document->workerModule;
  RenderRequest request{};
  uint32_t ticket = 0;
  while (TakePending(document, request, ticket)) {
    LeaveCriticalSection(&document->lock);
    const RenderJob job = {&document->bytes,    request.boxWidth,    request.boxHeight,
                           request.backdrop,    request.budgetClass, &document->cancel,
                           ReachedStage,        document};
    const RenderResult finished = RunGuarded(job, document->state);
    EnterCriticalSection(&document->lock);
    FinishLocked(document, ticket, finished);
    if (request.notify) PostMessageW(request.notify, request.message, ticket, 0);
  }
  ReleaseLocked(document);
  // The reference taken for this thread when it was made.
  FreeLibraryAndExitThread(module, 0);
}

// The worker takes a reference on this module, dropped as it exits.
bool StartWorkerLocked(FileRenders* document) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&WorkerMain), &module)) {
    return false;
  }
  HANDLE thread = CreateThread(nullptr, kWorkerStack, WorkerMain, document,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) {
    FreeLibrary(module);
    return false;
  }
  CloseHandle(thread);
  document->workerModule = module;
  document->workerStarted = true;
  ++document->references;
  return true;
}

}  // namespace

FileRenders* OpenFileRenders(const wchar_t* path) {
  if (!path) return nullptr;
  auto* document = new (std::nothrow) FileRenders{};
  if (!document) return nullptr;
  if (!ReadFileBytes(path, document->bytes)) {
    delete document;
    return nullptr;
  }
  InitializeCriticalSection(&document->lock);
  InitializeConditionVariable(&document->workArrived);
  InitializeConditionVariable(&document->jobFinished);
  document->references = 1;
  return document;
}

void CloseFileRenders(FileRenders* document) {
  if (!document) return;
  EnterCriticalSection(&document->lock);
  document->closing = true;
  document->cancel = 1;
  WakeRendererWaiters();
  DropPendingLocked(document);
  WakeAllConditionVariable(&document->workArrived);
  ReleaseLocked(document);
}

uint32_t RequestRender(FileRenders* document, const RenderRequest& request) {
  EnterCriticalSection(&document->lock);
  uint32_t ticket = 0;
  if (document->workerStarted || StartWorkerLocked(document)) {
    DropPendingLocked(document);
    if (document->runningTicket != 0) {
      document->cancel = 1;
      WakeRendererWaiters();
    }
    ticket = ++document->lastTicket;
    document->pending = request;
    document->hasPending = true;
    WakeAllConditionVariable(&document->workArrived);
  }
  LeaveCriticalSection(&document->lock);
  return ticket;
}

bool WaitForRender(FileRenders* document, uint32_t ticket, uint32_t milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  EnterCriticalSection(&document->lock);
  // No request has ticket 0 (or one not given yet): nothing to wait for.
  const bool known = ticket != 0 && ticket <= document->lastTicket;
  while (known && !IsFinishedLocked(document, ticket)) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) break;
    SleepConditionVariableCS(&document->jobFinished, &document->lock,
                             static_cast<DWORD>(deadline - now));
  }
  const bool finished = known && IsFinishedLocked(document, ticket);
  LeaveCriticalSection(&document->lock);
  return finished;
}

ParseVerdict WaitForParseVerdict(FileRenders* document, uint32_t ticket,
                                 uint32_t handOverMilliseconds, uint32_t parseMilliseconds) {
  const ULONGLONG called = GetTickCount64();
  EnterCriticalSection(&document->lock);
  const bool known = ticket != 0 && ticket <= document->lastTicket;
  ParseVerdict verdict = ParseVerdict::kUnknown;
  while (known) {
    if (IsFinishedLocked(document, ticket)) {
      verdict = ParseVerdict::kFinished;
      break;
    }
    const bool running = document->runningTicket == ticket;
    if (running && document->runningStage == JobStage::kParsed) {
      verdict = ParseVerdict::kDrawing;
      break;
    }
    // Timed from the parse's start, not the call's, so that a slow hand-over
    // (a slow machine, an emulated one) does not eat the parse's share.
    const bool parsing = running && document->runningStage == JobStage::kParsing;
    const ULONGLONG end = parsing ? std::max(document->parseBegan, called) + parseMilliseconds
                                  : called + handOverMilliseconds;
    const ULONGLONG now = GetTickCount64();
    if (now >= end) break;
    SleepConditionVariableCS(&document->jobFinished, &document->lock,
                             static_cast<DWORD>(end - now));
  }
  LeaveCriticalSection(&document->lock);
  return verdict;
}

bool TakeRender(FileRenders* document, RenderResult* result) {
  EnterCriticalSection(&document->lock);
  if (document->hasResult && document->result.ticket != document->lastTicket) DropResult(document);
  const bool taken = document->hasResult;
  if (taken) {
    *result = document->result;
    document->hasResult = false;
  }
  LeaveCriticalSection(&document->lock);
  return taken;
}

void CancelRender(FileRenders* document) {
  EnterCriticalSection(&document->lock);
  DropPendingLocked(document);
  if (document->runningTicket != 0) {
    document->cancel = 1;
    WakeRendererWaiters();
  }
  LeaveCriticalSection(&document->lock);
}
