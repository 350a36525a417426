#include "render_client/renderer_pool.h"

#include <windows.h>

#include <cstdlib>
#include <new>

#include "render_client/file_key.h"
#include "render_client/renderer_link.h"
#include "render_client/renderer_policy.h"

// What a document keeps of the pool between its renders: its key (hashed
// once) and the renderer that last drew it, which keeps its parse.
struct RendererLease {
  uint64_t documentId;
  FileKey key;
  bool keyed;  // false: the key could not be made, the file is never refused
  int slot;    // -1: none yet
};

namespace {

struct RendererSlot {
  RendererLink link;
  bool busy = false;      // held by a request, a start ahead, or an abandoned watch
  bool starting = false;  // busy with a start ahead
  // A viewer's document owns its renderer, which draws no other file while
  // the viewer shows what it drew: its picture is the pixel section itself.
  uint64_t ownerDocumentId = 0;  // 0: shared by thumbnails
  // What this renderer has drawn, in the pool's own records: one that has
  // taken requests of a single document is fresh for it (no memory or
  // state that other files left), and only a fresh renderer's end is held
  // against a file.
  uint64_t onlyDocumentId = 0;  // 0: none yet
  bool drewSeveral = false;
  uint32_t documentsTaken = 0;
};

// Everything below is guarded by lock, held only to look and pick; changed
// is woken whenever a slot is freed, a start ends, or a cancel is set.
struct Pool {
  SRWLOCK lock;
  CONDITION_VARIABLE changed;
  RendererSlot slots[kRenderers];
  RefusedFiles refused;
  RefusedFiles suspected;  // files that ended one renderer fresh for them
  // Failed starts in a row: no start is tried again before startNotBefore,
  // and requests meanwhile fail with the last start's reason.
  uint32_t failedStarts;
  uint64_t failedStartsEver;  // counts up, so a waiter sees a start fail
  int waitingForShared;       // requests waiting for a shared renderer
  ULONGLONG startNotBefore;
  RenderEnd startFailure;  // one of the endings that say no renderer ran
};
Pool pool;  // zero is an initialised lock and condition variable

// A renderer is replaced after this many documents, whatever they did: one
// taken over by a file draws for no file beyond them.
constexpr uint32_t kMostDocumentsPerRenderer = 64;

bool Cancelled(const volatile int32_t* cancel) { return cancel && *cancel != 0; }

void EndSlotRenderer(RendererSlot& slot) {
  EndLink(slot.link);
  slot.onlyDocumentId = 0;
  slot.drewSeveral = false;
  slot.documentsTaken = 0;
}

bool FreshFor(const RendererSlot& slot, uint64_t documentId) {
  return !slot.drewSeveral && (slot.onlyDocumentId == 0 || slot.onlyDocumentId == documentId);
}

// Why a start that failed leaves a file undrawn.
RenderEnd EndOfFailedStart(RendererStart start) {
  switch (start) {
    case RendererStart::kCancelled:
      return RenderEnd::kCancelled;
    case RendererStart::kMissing:
      return RenderEnd::kRendererMissing;
    case RendererStart::kNoSandbox:
      return RenderEnd::kSandboxFailed;
    case RendererStart::kUnverified:
      return RenderEnd::kSandboxUnverified;
    case RendererStart::kMismatch:
      return RenderEnd::kRendererMismatch;
    default:
      return RenderEnd::kRendererNotStarted;
  }
}

// A held slot's renderer, started if it has none. One that ended while
// idle shows only when a request finds it gone: asking the system first
// would cost every request a call. Failed starts alone delay the next one
// (renderer_policy.h), never for good: whatever made one fail (a busy
// program file, a policy) may pass. A renderer that died with a request
// delays nothing, since that death is the request's.
RendererStart EnsureRunning(RendererSlot& slot, const volatile int32_t* cancel) {
  if (LinkRuns(slot.link)) return RendererStart::kStarted;
  EndSlotRenderer(slot);
  const RendererStart start = StartLink(slot.link, RendererMemoryCap(), cancel);
  if (start == RendererStart::kCancelled) return start;
  AcquireSRWLockExclusive(&pool.lock);
  if (start == RendererStart::kStarted) {
    pool.failedStarts = 0;
  } else {
    pool.failedStarts += 1;
    pool.failedStartsEver += 1;
    pool.startNotBefore = GetTickCount64() + StartRetryDelayMilliseconds(pool.failedStarts);
    pool.startFailure = EndOfFailedStart(start);
  }
  ReleaseSRWLockExclusive(&pool.lock);
  WakeAllConditionVariable(&pool.changed);
  return start;
}

// The thread of a start ahead: it holds a reference on this module for its
// life, so the host may unload the plug-in meanwhile.
DWORD WINAPI StartAheadMain(void* parameter) {
  const auto index = static_cast<int>(reinterpret_cast<intptr_t>(parameter));
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&StartAheadMain), &module);
  EnsureRunning(pool.slots[index], nullptr);
  AcquireSRWLockExclusive(&pool.lock);
  pool.slots[index].busy = false;
  pool.slots[index].starting = false;
  ReleaseSRWLockExclusive(&pool.lock);
  WakeAllConditionVariable(&pool.changed);
  FreeLibraryAndExitThread(module, 0);
}

// Runs work on a thread of its own that holds a reference on this module;
// false when no thread could be made.
bool RunOnItsOwnThread(LPTHREAD_START_ROUTINE work, void* parameter) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(work), &module)) {
    return false;
  }
  HANDLE thread = CreateThread(nullptr, 256 << 10, work, parameter,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) {
    FreeLibrary(module);
    return false;
  }
  CloseHandle(thread);
  return true;
}

int StartsInFlight() {
  int starting = 0;
  for (const RendererSlot& slot : pool.slots) starting += slot.starting ? 1 : 0;
  return starting;
}

bool Starting() { return StartsInFlight() > 0; }

// Under the lock: starts a shared renderer ahead in the slot wanted (or
// any free one for -1), unless the failed starts' back-off runs or as many
// start already as requests wait for one (at least one start at a time).
void StartAheadLocked(int wanted) {
  const int starting = StartsInFlight();
  if (starting > 0 && starting >= pool.waitingForShared) return;
  if (GetTickCount64() < pool.startNotBefore) return;
  for (int i = 0; i < kRenderers; ++i) {
    RendererSlot& slot = pool.slots[i];
    if (wanted >= 0 && i != wanted) continue;
    if (slot.ownerDocumentId || slot.busy || LinkRuns(slot.link)) continue;
    slot.busy = true;
    slot.starting = true;
    if (RunOnItsOwnThread(StartAheadMain, reinterpret_cast<void*>(static_cast<intptr_t>(i)))) {
      return;
    }
    slot.busy = false;
    slot.starting = false;
    return;
  }
}

// For a thumbnail: an idle shared renderer that keeps this document's
// parse, else any idle shared one that runs. A retry after a renderer
// ended with the job waits for that slot's fresh replacement.
int PickSharedSlot(uint64_t documentId, int retrySlot) {
  int chosen = -1;
  for (int i = 0; i < kRenderers; ++i) {
    const RendererSlot& slot = pool.slots[i];
    if (slot.ownerDocumentId || slot.busy || !LinkRuns(slot.link)) continue;
    if (retrySlot >= 0 && (i != retrySlot || !FreshFor(slot, documentId))) continue;
    if (slot.link.documentId == documentId) return i;
    if (chosen < 0) chosen = i;
  }
  return chosen;
}

// For a viewer: the renderer it owns, else one that has drawn nothing yet
// (a start ahead's), else a free place, else an idle shared one (ended
// first, so that the viewer's renderer never drew another file). Viewers
// own at most all renderers but one, which thumbnails keep; past that a
// viewer takes over another viewer's idle renderer, ended first.
int PickOwnSlot(uint64_t documentId) {
  int owned = 0;
  int otherOwned = -1;
  int unused = -1;
  int empty = -1;
  int shared = -1;
  for (int i = 0; i < kRenderers; ++i) {
    const RendererSlot& slot = pool.slots[i];
    if (slot.ownerDocumentId == documentId) return slot.busy ? -1 : i;
    if (slot.ownerDocumentId) {
      owned += 1;
      if (!slot.busy && otherOwned < 0) otherOwned = i;
      continue;
    }
    if (slot.busy) continue;
    if (!LinkRuns(slot.link)) {
      if (empty < 0) empty = i;
    } else if (slot.onlyDocumentId == 0) {
      if (unused < 0) unused = i;
    } else if (shared < 0) {
      shared = i;
    }
  }
  if (owned >= kRenderers - 1) return otherOwned;
  if (unused >= 0) return unused;
  if (empty >= 0 && GetTickCount64() >= pool.startNotBefore) return empty;
  return shared;
}

bool AnyRendererRuns() {
  for (const RendererSlot& slot : pool.slots) {
    if (LinkRuns(slot.link)) return true;
  }
  return false;
}

enum class Pick { kSlot, kStartsFailing, kCancelled };

// Waits for a renderer to hold, until it has one, the cancel flag is set,
// or giveUpAt passes (GetTickCount64; 0: never). A shared one that none can
// give is started ahead meanwhile. While starts fail and no renderer runs,
// nothing can serve: the request fails at once (with the start's reason)
// rather than wait for the back-off, and so does one that saw a start
// fail since failuresBefore (pool.failedStartsEver then). A retry after a
// renderer ended with the job waits for that renderer's replacement only:
// when that start fails, the job ends unanswered, as a renderer's end does.
Pick AcquireSlot(uint64_t documentId, bool ownRenderer, int retrySlot, uint64_t failuresBefore,
                 const volatile int32_t* cancel, ULONGLONG giveUpAt, int& slot,
                 RenderEnd& failure) {
  AcquireSRWLockExclusive(&pool.lock);
  Pick pick = Pick::kSlot;
  for (;;) {
    slot = ownRenderer ? PickOwnSlot(documentId) : PickSharedSlot(documentId, retrySlot);
    if (slot >= 0) {
      pool.slots[slot].busy = true;
      if (ownRenderer) pool.slots[slot].ownerDocumentId = documentId;
      break;
    }
    const ULONGLONG now = GetTickCount64();
    const bool backingOff = now < pool.startNotBefore;
    const bool startFailed = pool.failedStartsEver != failuresBefore;
    if ((startFailed && retrySlot >= 0 && !pool.slots[retrySlot].starting) ||
        ((backingOff || startFailed) && !AnyRendererRuns() && !Starting())) {
      pick = Pick::kStartsFailing;
      failure = pool.startFailure;
      break;
    }
    if (Cancelled(cancel) || (giveUpAt && now >= giveUpAt)) {
      pick = Pick::kCancelled;
      break;
    }
    ULONGLONG wait = giveUpAt ? giveUpAt - now : INFINITE;
    if (backingOff && pool.startNotBefore - now < wait) wait = pool.startNotBefore - now;
    if (!ownRenderer) {
      pool.waitingForShared += 1;
      StartAheadLocked(retrySlot);
    }
    SleepConditionVariableSRW(&pool.changed, &pool.lock, static_cast<DWORD>(wait), 0);
    if (!ownRenderer) pool.waitingForShared -= 1;
  }
  ReleaseSRWLockExclusive(&pool.lock);
  return pick;
}

// Lets go of a slot; one whose shared renderer has just ended gets a new
// one started ahead. The failed starts counted before that start.
uint64_t FreeSlot(int index) {
  AcquireSRWLockExclusive(&pool.lock);
  RendererSlot& slot = pool.slots[index];
  slot.busy = false;
  const uint64_t failures = pool.failedStartsEver;
  if (!slot.ownerDocumentId && !LinkRuns(slot.link)) StartAheadLocked(index);
  ReleaseSRWLockExclusive(&pool.lock);
  WakeAllConditionVariable(&pool.changed);
  return failures;
}

uint64_t FailedStartsEver() {
  AcquireSRWLockShared(&pool.lock);
  const uint64_t failures = pool.failedStartsEver;
  ReleaseSRWLockShared(&pool.lock);
  return failures;
}

// Past this much committed memory after an answer a renderer is replaced
// before its next request: what earlier files left must not be held
// against a later one.
uint64_t SoftMemoryLimit() { return RendererMemoryCap() / 2; }

// After a request: a renderer that did not answer is ended, and so is one
// that has drawn its share of documents or holds more memory than a fresh
// one would need.
void Settle(RendererSlot& slot, RendererFate fate) {
  const bool answered = fate == RendererFate::kAnswered;
  const bool recycle = !answered || slot.documentsTaken >= kMostDocumentsPerRenderer ||
                       CommittedBytes(slot.link) > SoftMemoryLimit();
  if (recycle) EndSlotRenderer(slot);
}

// Notes in the pool's records that the renderer takes a request of this
// document.
void NoteDocument(RendererSlot& slot, uint64_t documentId) {
  if (slot.link.documentId != documentId) slot.documentsTaken += 1;
  if (slot.onlyDocumentId == 0) slot.onlyDocumentId = documentId;
  if (slot.onlyDocumentId != documentId) slot.drewSeveral = true;
}

// The ending of a request the renderer did not answer.
RenderEnd EndOfFate(RendererFate fate) {
  switch (fate) {
    case RendererFate::kOverCap:
    case RendererFate::kPastDeadline:
      return RenderEnd::kOverBudget;
    case RendererFate::kMissedCancel:
    case RendererFate::kAbandoned:
      return RenderEnd::kCancelled;
    case RendererFate::kNoMemory:
      return RenderEnd::kNoMemory;
    default:
      return RenderEnd::kRendererEnded;
  }
}

bool Listed(const RefusedFiles& files, const RendererLease& lease) {
  if (!lease.keyed) return false;
  AcquireSRWLockShared(&pool.lock);
  const bool listed = IsRefused(files, lease.key);
  ReleaseSRWLockShared(&pool.lock);
  return listed;
}

void List(RefusedFiles& files, const RendererLease& lease) {
  if (!lease.keyed) return;
  AcquireSRWLockExclusive(&pool.lock);
  Refuse(files, lease.key);
  ReleaseSRWLockExclusive(&pool.lock);
}

// What the request's fate says of its file, from what this process saw:
// - it ended a renderer fresh for it (a crash, the memory cap) a second
//   time, in this job or an earlier one: refused; the first time it is
//   tried once more on another fresh renderer (or, when its caller has
//   given up meanwhile, suspected until its next visit), so that a renderer
//   ended from outside costs no file;
// - an end of a renderer that had drawn other files (their memory, their
//   glyph cache) is no file's: the next attempt is on a fresh renderer;
// - a missed cancel or deadline on a renderer fresh for it is the file's own
//   work that cannot be cancelled: refused.
enum class Verdict { kDone, kTryAgain, kRefuse };

Verdict Judge(RendererFate fate, bool fresh, int& freshEnds) {
  switch (fate) {
    case RendererFate::kAnswered:
    case RendererFate::kNoMemory:
    case RendererFate::kAbandoned:  // judged when its watch ends
    // A renderer that lies may have been taken over by any file it drew.
    case RendererFate::kLied:
      return Verdict::kDone;
    case RendererFate::kNotTaken:
      return Verdict::kTryAgain;
    case RendererFate::kMissedCancel:
    case RendererFate::kPastDeadline:
      return fresh ? Verdict::kRefuse : Verdict::kDone;
    case RendererFate::kDied:
    case RendererFate::kOverCap:
      if (fresh && ++freshEnds >= 2) return Verdict::kRefuse;
      return Verdict::kTryAgain;
  }
  return Verdict::kDone;
}

// Judges a request's fate, lists the file as it says, and settles the
// renderer.
Verdict JudgeAndSettle(RendererSlot& slot, const RendererLease& lease, RendererFate fate,
                       bool fresh, int& freshEnds) {
  const int freshEndsBefore = freshEnds;
  const Verdict verdict = Judge(fate, fresh, freshEnds);
  if (verdict == Verdict::kRefuse) List(pool.refused, lease);
  if (freshEnds == 1 && freshEndsBefore == 0) List(pool.suspected, lease);
  Settle(slot, fate);
  return verdict;
}

// A request whose caller stopped waiting: its watch goes on here, on a
// thread of its own, and its fate is judged as if the caller still waited.
struct Abandoned {
  int slot;
  RendererLease lease;
  bool fresh;
  int freshEnds;
};

void FinishAbandoned(Abandoned& abandoned) {
  RendererSlot& slot = pool.slots[abandoned.slot];
  const RendererFate fate = AwaitAbandoned(slot.link, RendererMemoryCap());
  JudgeAndSettle(slot, abandoned.lease, fate, abandoned.fresh, abandoned.freshEnds);
  FreeSlot(abandoned.slot);
}

DWORD WINAPI FinishAbandonedMain(void* parameter) {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&FinishAbandonedMain), &module);
  auto* abandoned = static_cast<Abandoned*>(parameter);
  FinishAbandoned(*abandoned);
  delete abandoned;
  FreeLibraryAndExitThread(module, 0);
}

// Hands an abandoned request's watch to a thread of its own; without one
// (no thread, no memory) this thread finishes it.
void HandOffAbandoned(const Abandoned& abandoned) {
  auto* copy = new (std::nothrow) Abandoned(abandoned);
  if (copy && RunOnItsOwnThread(FinishAbandonedMain, copy)) return;
  delete copy;
  Abandoned here = abandoned;
  FinishAbandoned(here);
}

// Attempts of one job: at most a renderer that had drawn other files and
// two fresh ones, plus renderers found gone before they took it.
constexpr int kMostAttempts = 5;

RendererLease* NewLease(const RenderJob& job) {
  auto* lease = new RendererLease{job.bytes->id, {}, false, -1};
  lease->keyed = KeyOfBytes(job.bytes->data, job.bytes->length, lease->key);
  return lease;
}

// The job on the renderers, until giveUpAt (0: as long as its cancel flag
// allows). A viewer's worker starts the renderer its document owns itself;
// shared renderers are started ahead.
RenderResult Run(const RenderJob& job, RendererLease& lease, ULONGLONG giveUpAt) {
  RenderResult result = {0, {RenderEnd::kRendererEnded, {0, 0}, 0}, nullptr, 0};
  if (Listed(pool.refused, lease)) {
    result.outcome.end = RenderEnd::kRefused;
    return result;
  }
  const bool ownRenderer = job.budgetClass == BudgetClass::kViewer;
  int freshEnds = Listed(pool.suspected, lease) ? 1 : 0;
  int retrySlot = -1;
  uint64_t failuresBefore = FailedStartsEver();
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    int index = -1;
    RenderEnd failure = RenderEnd::kRendererNotStarted;
    const Pick pick = AcquireSlot(lease.documentId, ownRenderer, retrySlot, failuresBefore,
                                  job.cancel, giveUpAt, index, failure);
    // A renderer that cannot start again after one ended with the job
    // leaves the job unanswered, as a renderer's end does.
    if (pick != Pick::kSlot) {
      if (attempt == 0) result.outcome.end = pick == Pick::kCancelled ? RenderEnd::kCancelled : failure;
      break;
    }
    RendererSlot& held = pool.slots[index];
    // A viewer's slot stays its own, for its next request and for its
    // release.
    lease.slot = index;
    if (ownRenderer) {
      if (!FreshFor(held, lease.documentId)) EndSlotRenderer(held);
      const RendererStart start = EnsureRunning(held, job.cancel);
      if (start != RendererStart::kStarted) {
        FreeSlot(index);
        if (attempt == 0) result.outcome.end = EndOfFailedStart(start);
        break;
      }
    }
    const bool fresh = FreshFor(held, lease.documentId);
    NoteDocument(held, lease.documentId);
    const RendererFate fate = AskRender(held.link, job, RendererMemoryCap(), giveUpAt, result);
    if (fate == RendererFate::kAbandoned) {
      HandOffAbandoned({index, lease, fresh, freshEnds});
      return {0, {RenderEnd::kCancelled, {0, 0}, 0}, nullptr, 0};
    }
    if (fate != RendererFate::kAnswered && fate != RendererFate::kLied) {
      result = {0, {EndOfFate(fate), {0, 0}, 0}, nullptr, 0};
    }
    const Verdict verdict = JudgeAndSettle(held, lease, fate, fresh, freshEnds);
    failuresBefore = FreeSlot(index);
    if (verdict != Verdict::kTryAgain || Cancelled(job.cancel)) break;
    retrySlot = ownRenderer ? -1 : index;
  }
  return result;
}

}  // namespace

uint64_t RendererMemoryCap() {
  char text[16] = {};
  const DWORD length =
      GetEnvironmentVariableA("DORPANE_RENDERER_MEMORY_CAP_MB", text, sizeof(text));
  const uint64_t megabytes =
      length > 0 && length < sizeof(text) ? std::strtoull(text, nullptr, 10) : 0;
  if (megabytes > 0) return megabytes << 20;
  return StartsRenderer64() ? uint64_t(2) << 30 : uint64_t(1) << 30;
}

RenderResult RenderWithRenderer(const RenderJob& job, JobState& state) {
  if (!state.renderer) state.renderer = NewLease(job);
  return Run(job, *state.renderer, 0);
}

RenderResult RenderOnThisThread(const RenderJob& job, uint32_t milliseconds) {
  RendererLease lease = {job.bytes->id, {}, false, -1};
  lease.keyed = KeyOfBytes(job.bytes->data, job.bytes->length, lease.key);
  // Its parse is left in the renderer: the next document's request
  // replaces it, which costs less than a request to drop it.
  return Run(job, lease, GetTickCount64() + (milliseconds ? milliseconds : 1));
}

void WakeRendererWaiters() { WakeAllConditionVariable(&pool.changed); }

void ReleaseRendererLease(RendererLease*& lease) {
  if (!lease) return;
  const int index = lease->slot;
  bool held = false;
  if (index >= 0) {
    AcquireSRWLockExclusive(&pool.lock);
    RendererSlot& slot = pool.slots[index];
    if (slot.ownerDocumentId == lease->documentId && !slot.busy) {
      // A viewer's renderer goes with its document: it drew nothing else,
      // and draws nothing after.
      slot.busy = true;
      ReleaseSRWLockExclusive(&pool.lock);
      EndSlotRenderer(slot);
      AcquireSRWLockExclusive(&pool.lock);
      slot.ownerDocumentId = 0;
      slot.busy = false;
    }
    held = !slot.busy && LinkRuns(slot.link) && slot.link.documentId == lease->documentId;
    if (held) slot.busy = true;
    ReleaseSRWLockExclusive(&pool.lock);
    WakeAllConditionVariable(&pool.changed);
  }
  if (held) {
    RendererSlot& slot = pool.slots[index];
    Settle(slot, AskDropDocument(slot.link, RendererMemoryCap()));
    FreeSlot(index);
  }
  delete lease;
  lease = nullptr;
}

void EndRenderers() {
  // No lock: at process exit a thread that held it may be gone. The module
  // is unloading, so no render of ours runs any more.
  for (RendererSlot& slot : pool.slots) {
    EndSlotRenderer(slot);
    slot.busy = false;
    slot.starting = false;
    slot.ownerDocumentId = 0;
  }
}
