#include "render_client/renderer_pool.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "raster/composite.h"
#include "raster/fit.h"
#include "raster/render.h"
#include "render_client/file_key.h"
#include "render_client/renderer_policy.h"
#include "render_client/renderer_process.h"
#include "render_client/section_security.h"
#include "renderer/handoff.h"

// What a document keeps of the pool between its renders: its key (hashed
// once) and the renderer that last drew it, which keeps its parse.
struct RendererLease {
  uint64_t documentId;
  FileKey key;
  bool keyed;           // false: the key could not be made, the file is never refused
  int slot;             // -1: none yet
  uint64_t spareBytes;  // a thumbnail's pixel section size, for the next one (0: none)
};

namespace {

// A pixel section, and its handle duplicated into the slot's renderer.
struct PixelSection {
  HANDLE local;
  uint64_t remote;
  uint64_t bytes;
};

struct RendererSlot {
  RendererProcess renderer;
  bool busy;
  // A viewer's document owns its renderer, which draws no other file while
  // the viewer shows what it drew: its picture is the pixel section itself.
  uint64_t ownerDocumentId;  // 0: shared by thumbnails
  uint64_t keptDocumentId;  // the parse it keeps (0: none)
  // What this renderer has drawn, in the pool's own records: one that has
  // taken requests of a single document is fresh for it (no memory or
  // state that other files left), and only a fresh renderer's end is held
  // against a file.
  uint64_t onlyDocumentId;  // 0: none yet
  bool drewSeveral;
  uint32_t documentsTaken;
  uint32_t requestNumber;  // the last request sent, counted here, never read back
  // Made when a thumbnail's document is let go of, for a next thumbnail
  // of the same size, and faulted in by the renderer then: its section
  // costs nothing on the way.
  PixelSection spare;
  HANDLE retired;  // the last request's section, closed while the next one draws
};

// Everything below is guarded by lock, held only to look and pick.
struct Pool {
  SRWLOCK lock;
  RendererSlot slots[kRenderers];
  RefusedFiles refused;
  RefusedFiles suspected;  // files that ended one renderer fresh for them
  // Failed starts in a row: no start is tried again before startNotBefore,
  // and requests meanwhile fail with the last start's reason.
  uint32_t failedStarts;
  ULONGLONG startNotBefore;
  RenderEnd startFailure;  // one of the endings that say no renderer ran
};
Pool pool = {SRWLOCK_INIT, {}, {}, {}, 0, 0, RenderEnd::kRendererNotStarted};

// A renderer is replaced after this many documents, whatever they did: one
// taken over by a file draws for no file beyond them.
constexpr uint32_t kMostDocumentsPerRenderer = 64;
// How long a renderer just started has to answer its first request, which
// carries no document: one that cannot is a failed start, no file's fault.
// As long as a thumbnail's render may take, since a process start under
// emulation takes tens of seconds.
uint32_t StartMilliseconds() {
  return LimitsFor(BudgetClass::kThumbnail, nullptr).milliseconds + kDeadlineGraceMilliseconds;
}

bool Cancelled(const volatile int32_t* cancel) { return cancel && *cancel != 0; }

// The renderer's handles end with it; this process's are closed.
void EndSlotRenderer(RendererSlot& slot) {
  EndRenderer(slot.renderer);
  slot.keptDocumentId = 0;
  slot.onlyDocumentId = 0;
  slot.drewSeveral = false;
  slot.documentsTaken = 0;
  slot.requestNumber = 0;
  CloseIfOpen(slot.spare.local);
  slot.spare = {nullptr, 0, 0};
  CloseIfOpen(slot.retired);
}

bool FreshFor(const RendererSlot& slot, uint64_t documentId) {
  return !slot.drewSeveral && (slot.onlyDocumentId == 0 || slot.onlyDocumentId == documentId);
}

// For a thumbnail: an idle shared renderer that keeps this document's
// parse, else any idle shared one that runs, else a free place to start one
// (once the failed starts' back-off allows).
int PickSharedSlot(uint64_t documentId) {
  int chosen = -1;
  for (int i = 0; i < kRenderers; ++i) {
    const RendererSlot& slot = pool.slots[i];
    if (slot.ownerDocumentId || slot.busy || !slot.renderer.process) continue;
    if (slot.keptDocumentId == documentId) return i;
    if (chosen < 0) chosen = i;
  }
  if (chosen >= 0 || GetTickCount64() < pool.startNotBefore) return chosen;
  for (int i = 0; i < kRenderers; ++i) {
    const RendererSlot& slot = pool.slots[i];
    if (!slot.ownerDocumentId && !slot.busy && !slot.renderer.process) return i;
  }
  return -1;
}

// For a viewer: the renderer it owns, else one that has drawn nothing yet,
// else a free place, else an idle shared one (ended first, so that the
// viewer's renderer never drew another file). Viewers own at most all
// renderers but one, which thumbnails keep; past that a viewer takes over
// another viewer's idle renderer, ended first.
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
    if (!slot.renderer.process) {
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

enum class Pick { kSlot, kStartsFailing, kCancelled };

bool AnyRendererRuns() {
  for (const RendererSlot& slot : pool.slots) {
    if (slot.renderer.process) return true;
  }
  return false;
}

Pick AcquireSlot(uint64_t documentId, bool ownRenderer, const volatile int32_t* cancel,
                 int& slot) {
  for (;;) {
    AcquireSRWLockExclusive(&pool.lock);
    slot = ownRenderer ? PickOwnSlot(documentId) : PickSharedSlot(documentId);
    // While a failed start's back-off runs and no renderer runs, nothing
    // can serve: the request fails at once rather than wait for it.
    const bool failing =
        slot < 0 && GetTickCount64() < pool.startNotBefore && !AnyRendererRuns();
    if (slot >= 0) {
      pool.slots[slot].busy = true;
      if (ownRenderer) pool.slots[slot].ownerDocumentId = documentId;
    }
    ReleaseSRWLockExclusive(&pool.lock);
    if (failing) return Pick::kStartsFailing;
    if (slot >= 0) return Pick::kSlot;
    if (Cancelled(cancel)) return Pick::kCancelled;
    Sleep(10);
  }
}

void FreeSlot(int slot) {
  AcquireSRWLockExclusive(&pool.lock);
  pool.slots[slot].busy = false;
  ReleaseSRWLockExclusive(&pool.lock);
}

// What the watchdog saw of the renderer while it had a request: blame and
// recycling follow it, and it decides the render's ending unless the
// renderer answered.
enum class RendererFate {
  kAnswered,
  kDied,          // the process ended while it had the request
  kOverCap,       // committed more than the memory cap
  kPastDeadline,  // outlived its budget's deadline
  kMissedCancel,  // did not stop when cancelled
  kNoMemory,      // this process could not make the request's section
  kNotTaken,      // the renderer was gone before the request reached it
  kLied,          // answered what the request cannot have ended with
};

// Sends the request whose fields are written, under the pool's own number.
void Publish(RendererSlot& slot) {
  RendererControl& control = *slot.renderer.control;
  slot.requestNumber += 1;
  PublishCounter(control.requestNumber, slot.requestNumber, control.rendererAsleep,
                 slot.renderer.request);
}

// The renderer's committed private memory, as the system counts it.
uint64_t CommittedBytes(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (!K32GetProcessMemoryInfo(process, &counters, sizeof(counters))) return 0;
  return counters.PagefileUsage;
}

// A small render answers within this long: the client watches for it
// without sleeping meanwhile.
constexpr double kSpinMicroseconds = 2000;

// Tells the job, once each, that the renderer has taken the request and
// that the document has parsed into a drawing. Each counter is read once
// per look and counts only when it names this request; the renderer writes
// both, so the stages only end the owner's wait for a verdict early ("still
// rendering", "drawing"), and nothing but the checked answer says a file
// failed, nor is anything blamed on them.
void ReportStage(const RendererControl& control, uint32_t number, const RenderJob* job,
                 JobStage& reported) {
  if (!job || !job->reached || reported == JobStage::kParsed) return;
  if (reported == JobStage::kHandingOver && LoadCounter(control.takenNumber) == number) {
    reported = JobStage::kParsing;
    job->reached(job->context, reported);
  }
  if (reported == JobStage::kParsing && LoadCounter(control.parsedNumber) == number) {
    reported = JobStage::kParsed;
    job->reached(job->context, reported);
  }
}

// Waits for the answer to the request just sent (telling job of its
// stages, when there is one), and for nothing longer than the watchdog
// allows. What it watches comes from this process and the system (the
// number it sent, the process handle, the renderer's memory as the system
// counts it, the clock here); of the control block it reads the answered
// number, once per look, and for the job's stages alone the taken and
// parsed numbers.
RendererFate Watch(RendererSlot& slot, const volatile int32_t* cancel, uint32_t deadline,
             const RenderJob* job) {
  RendererProcess& renderer = slot.renderer;
  RendererControl& control = *renderer.control;
  const uint32_t number = slot.requestNumber;
  const auto answered = [&] { return LoadCounter(control.answeredNumber) == number; };
  JobStage reported = JobStage::kHandingOver;
  // An answer comes after the stages: one that came before the job was
  // told of them (within the spin, say) tells them now.
  const auto answer = [&] {
    ReportStage(control, number, job, reported);
    return RendererFate::kAnswered;
  };
  if (SpinUntil(kSpinMicroseconds, answered)) return answer();
  const uint64_t cap = RendererMemoryCap();
  const ULONGLONG started = GetTickCount64();
  ULONGLONG cancelledAt = 0;
  HANDLE events[2] = {renderer.done, renderer.process};
  for (;;) {
    const DWORD woken = SleepUnless(control.clientAsleep, answered, events, 2, 10);
    if (answered()) return answer();
    ReportStage(control, number, job, reported);
    if (woken == WAIT_OBJECT_0 + 1 || woken == WAIT_FAILED) return RendererFate::kDied;
    if (CommittedBytes(renderer.process) > cap) return RendererFate::kOverCap;
    const ULONGLONG now = GetTickCount64();
    if (!cancelledAt && Cancelled(cancel)) {
      control.cancel = 1;
      cancelledAt = now;
    }
    if (cancelledAt && now - cancelledAt > kCancelGraceMilliseconds) return RendererFate::kMissedCancel;
    if (now - started > deadline) return RendererFate::kPastDeadline;
  }
}

// A renderer just started answers a request without a document before it
// is given any: until then no file's bytes have reached it, so what it does
// is the environment's, and one that does not answer is a failed start.
bool ProveStarted(RendererSlot& slot) {
  RendererControl& control = *slot.renderer.control;
  control.command = static_cast<int32_t>(RendererCommand::kDropDocument);
  control.spareSection = 0;
  control.spareBytes = 0;
  Publish(slot);
  return Watch(slot, nullptr, StartMilliseconds(), nullptr) == RendererFate::kAnswered;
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

// A busy slot's renderer, started if it has none. One that ended while
// idle shows only when a request finds it gone: asking the system first
// would cost every request a call. A renderer whose handshake passed
// still has to answer a request without a document (ProveStarted) before
// it counts as started. Failed starts alone delay the next one
// (renderer_policy.h), never for good: whatever made one fail (a busy
// program file, a policy) may pass. A renderer that died with a request
// delays nothing, since that death is the request's.
RendererStart EnsureRunning(RendererSlot& slot, const volatile int32_t* cancel) {
  if (slot.renderer.process) return RendererStart::kStarted;
  EndSlotRenderer(slot);
  RendererStart start = StartRenderer(RendererMemoryCap(), cancel, slot.renderer);
  if (start == RendererStart::kStarted && !ProveStarted(slot)) {
    EndSlotRenderer(slot);
    start = RendererStart::kFailed;
  }
  if (start == RendererStart::kCancelled) return start;
  AcquireSRWLockExclusive(&pool.lock);
  if (start == RendererStart::kStarted) {
    pool.failedStarts = 0;
  } else {
    pool.failedStarts += 1;
    pool.startNotBefore = GetTickCount64() + StartRetryDelayMilliseconds(pool.failedStarts);
    pool.startFailure = EndOfFailedStart(start);
  }
  ReleaseSRWLockExclusive(&pool.lock);
  return start;
}

// The size of the section the renderer writes the result into: room for
// the library's pixels of the largest raster the box can fit, since a large
// raster is drawn there and compacted into the DIB's rows in place (a
// smaller one only gets its rows written there). Its pages are only
// reserved: the renderer commits those of the fitted raster it writes, so
// a kept picture of a wide drawing holds no commit for the rest of the box.
uint64_t PixelBytesFor(int32_t boxWidth, int32_t boxHeight) {
  const uint64_t width = static_cast<uint64_t>(std::clamp(boxWidth, 1, kMaxRasterSide));
  const uint64_t height = static_cast<uint64_t>(std::clamp(boxHeight, 1, kMaxRasterSide));
  return 4 * width * height;
}

// Spares are kept for thumbnails of up to this many bytes (a box of 2048 x
// 2048): an idle renderer holds its spare's memory.
constexpr uint64_t kLargestSpareBytes = uint64_t(16) << 20;

bool DuplicateInto(HANDLE process, HANDLE handle, DWORD access, uint64_t& remote) {
  HANDLE duplicate = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, process, &duplicate, access, FALSE, 0)) {
    return false;
  }
  remote = reinterpret_cast<uintptr_t>(duplicate);
  return true;
}

void CloseRemote(HANDLE process, uint64_t remote) {
  DuplicateHandle(process, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(remote)), nullptr,
                  nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
}

// A new pixel section, handed into the renderer: a null local handle when
// it could not be made, a zero remote one when it could not be handed over.
PixelSection NewPixelSection(HANDLE process, uint64_t bytes) {
  PixelSection section = {CreateReservedSection(bytes), 0, bytes};
  if (section.local) {
    DuplicateInto(process, section.local, FILE_MAP_READ | FILE_MAP_WRITE, section.remote);
  }
  return section;
}

// The request's pixel section: the spare when it fits, else a new one. The
// renderer lets go of a spare that a render does not draw into, so the
// spare is forgotten here either way: named again by a later request, its
// handle would be closed in the renderer, or another section's.
PixelSection TakePixelSection(RendererSlot& slot, uint64_t bytes) {
  PixelSection spare = slot.spare;
  slot.spare = {nullptr, 0, 0};
  if (spare.local && spare.bytes == bytes) return spare;
  CloseIfOpen(spare.local);
  return NewPixelSection(slot.renderer.process, bytes);
}

// A spare for a next request of this many bytes, handed over with the
// document's drop (the renderer maps it and faults it in then): the remote
// handle of the spare made now, or 0. A spare of another size is the
// renderer's to let go of, at its next request.
uint64_t PrepareSpare(RendererSlot& slot, uint64_t bytes) {
  if (slot.spare.local && slot.spare.bytes == bytes) return 0;
  CloseIfOpen(slot.spare.local);
  slot.spare = {nullptr, 0, 0};
  if (bytes == 0 || bytes > kLargestSpareBytes) return 0;
  slot.spare = NewPixelSection(slot.renderer.process, bytes);
  if (!slot.spare.remote) CloseIfOpen(slot.spare.local);
  return slot.spare.local ? slot.spare.remote : 0;
}

bool SendRender(RendererSlot& slot, const RenderJob& job, const PixelSection& pixels) {
  RendererProcess& renderer = slot.renderer;
  RendererControl& control = *renderer.control;
  uint64_t remoteBytes = 0;
  if (job.bytes->length <= kBytesWindowBytes) {
    std::memcpy(renderer.window, job.bytes->data, job.bytes->length);
  } else if (!DuplicateInto(renderer.process, job.bytes->section, FILE_MAP_READ, remoteBytes)) {
    return false;
  }
  control.command = static_cast<int32_t>(RendererCommand::kRender);
  control.documentId = job.bytes->id;
  control.bytesSection = remoteBytes;
  control.bytesLength = job.bytes->length;
  control.pixelSection = pixels.remote;
  control.pixelBytes = pixels.bytes;
  control.budgetClass = static_cast<int32_t>(job.budgetClass);
  control.boxWidth = job.boxWidth;
  control.boxHeight = job.boxHeight;
  control.backdropLight = job.backdrop.light;
  control.backdropDark = job.backdrop.dark;
  control.backdropSquare = job.backdrop.square;
  control.cancel = 0;
  Publish(slot);
  return true;
}

// One read of a field the renderer writes: the compiler may neither read
// it again nor tear it.
int32_t ReadOnce(const int32_t& field) { return __atomic_load_n(&field, __ATOMIC_RELAXED); }

// A thumbnail is copied into a bitmap of this process's own, so that no
// renderer can write the pixels once the caller has them; a viewer's
// picture (up to 8192 x 8192) is the section itself, from a renderer that
// draws that document only. The rows' pages are committed here first: the
// renderer commits what it writes, but one that did not must not make this
// process read a page that is only reserved.
HBITMAP BitmapOfAnswer(const RenderJob& job, FittedSize size, const PixelSection& pixels) {
  const size_t rowBytes = BgrRowStride(size.width) * static_cast<size_t>(size.height);
  void* rows = MapViewOfFile(pixels.local, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, rowBytes);
  if (!rows) return nullptr;
  HBITMAP bitmap = nullptr;
  void* bits = nullptr;
  if (VirtualAlloc(rows, rowBytes, MEM_COMMIT, PAGE_READWRITE)) {
    if (job.budgetClass != BudgetClass::kThumbnail) {
      bitmap = CreateBgrSection(size.width, size.height, pixels.local, &bits);
    } else if ((bitmap = CreateBgrSection(size.width, size.height, nullptr, &bits))) {
      std::memcpy(bits, rows, rowBytes);
    }
  }
  UnmapViewOfFile(rows);
  return bitmap;
}

// The fitted size a failure reports, which the renderer knows once the
// document has parsed (a drawing fitted to nothing has one side 0): within
// the box it was asked for, else none.
FittedSize PlausibleFailureSize(FittedSize size, const RenderJob& job) {
  const bool plausible = size.width >= 0 && size.height >= 0 &&
                         size.width <= std::min(job.boxWidth, kMaxRasterSide) &&
                         size.height <= std::min(job.boxHeight, kMaxRasterSide);
  return plausible ? size : FittedSize{0, 0};
}

// The ending a renderer reports, checked here and nowhere else: only what
// the pipeline can end with is an answer; any other value is a lie, which
// makes the request the renderer's failure.
RenderEnd RenderEndFromWire(int32_t value) {
  if (value < static_cast<int32_t>(RenderEnd::kDrawn) ||
      value > static_cast<int32_t>(kLastPipelineEnd)) {
    return RenderEnd::kRendererEnded;
  }
  return static_cast<RenderEnd>(value);
}

// The renderer's answer, each field read once and checked: a drawn raster
// must fit the section and the box it was asked for. An answer that does
// not is the renderer's failure (kRendererEnded), and it is recycled.
RenderResult ReadAnswer(const RendererControl& control, const RenderJob& job,
                        const PixelSection& pixels) {
  const RenderEnd end = RenderEndFromWire(ReadOnce(control.status));
  const FittedSize size = {ReadOnce(control.width), ReadOnce(control.height)};
  RenderResult result = {0, {end, {0, 0}, 0}, nullptr, 0};
  if (end != RenderEnd::kDrawn) {
    if (end != RenderEnd::kRendererEnded) result.outcome.size = PlausibleFailureSize(size, job);
    return result;
  }
  const bool plausible = size.width >= 1 && size.height >= 1 &&
                         size.width <= std::min(job.boxWidth, kMaxRasterSide) &&
                         size.height <= std::min(job.boxHeight, kMaxRasterSide) &&
                         4ull * static_cast<uint64_t>(size.width) *
                                 static_cast<uint64_t>(size.height) <= pixels.bytes;
  if (!plausible) {
    result.outcome.end = RenderEnd::kRendererEnded;
    return result;
  }
  result.outcome.size = size;
  result.bitmap = BitmapOfAnswer(job, size, pixels);
  if (!result.bitmap) result.outcome.end = RenderEnd::kNoMemory;
  return result;
}

// The ending of a request the renderer did not answer.
RenderEnd EndOfFate(RendererFate fate) {
  switch (fate) {
    case RendererFate::kOverCap:
    case RendererFate::kPastDeadline:
      return RenderEnd::kOverBudget;
    case RendererFate::kMissedCancel:
      return RenderEnd::kCancelled;
    case RendererFate::kNoMemory:
      return RenderEnd::kNoMemory;
    default:
      return RenderEnd::kRendererEnded;
  }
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
                       CommittedBytes(slot.renderer.process) > SoftMemoryLimit();
  if (recycle) EndSlotRenderer(slot);
}

// Notes in the pool's records that the renderer takes a request of this
// document.
void NoteDocument(RendererSlot& slot, uint64_t documentId) {
  if (slot.keptDocumentId != documentId) slot.documentsTaken += 1;
  if (slot.onlyDocumentId == 0) slot.onlyDocumentId = documentId;
  if (slot.onlyDocumentId != documentId) slot.drewSeveral = true;
}

// One request on a renderer this thread holds.
RenderResult Ask(RendererSlot& slot, const RenderJob& job, RendererFate& fate) {
  const uint64_t pixelBytes = PixelBytesFor(job.boxWidth, job.boxHeight);
  const PixelSection pixels = TakePixelSection(slot, pixelBytes);
  if (!pixels.local) {
    fate = RendererFate::kNoMemory;
    return {0, {RenderEnd::kNoMemory, {0, 0}, 0}, nullptr, 0};
  }
  // A handle that cannot be handed over: the renderer is gone.
  fate = RendererFate::kNotTaken;
  if (pixels.remote && SendRender(slot, job, pixels)) {
    NoteDocument(slot, job.bytes->id);
    CloseIfOpen(slot.retired);  // while the renderer draws
    const uint32_t deadline =
        LimitsFor(job.budgetClass, nullptr).milliseconds + kDeadlineGraceMilliseconds;
    fate = Watch(slot, job.cancel, deadline, &job);
  } else if (pixels.remote) {
    CloseRemote(slot.renderer.process, pixels.remote);
  }
  RenderResult result = {0, {EndOfFate(fate), {0, 0}, 0}, nullptr, 0};
  if (fate == RendererFate::kAnswered) {
    result = ReadAnswer(*slot.renderer.control, job, pixels);
    slot.keptDocumentId = job.bytes->id;
    if (result.outcome.end == RenderEnd::kRendererEnded) fate = RendererFate::kLied;
  }
  // A drawn viewer's bitmap maps a view of its own, which keeps the pixels
  // alive.
  CloseIfOpen(slot.retired);
  slot.retired = pixels.local;
  Settle(slot, fate);
  return result;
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

// What the request's ending says of its file, from what this process saw:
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

// Attempts of one job: at most a renderer that had drawn other files and
// two fresh ones, plus renderers found gone before they took it.
constexpr int kMostAttempts = 5;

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
  RenderResult result = {0, {RenderEnd::kRendererEnded, {0, 0}, 0}, nullptr, 0};
  if (!state.renderer) {
    state.renderer = new RendererLease{job.bytes->id, {}, false, -1, 0};
    state.renderer->keyed = KeyOfBytes(job.bytes->data, job.bytes->length, state.renderer->key);
  }
  RendererLease& lease = *state.renderer;
  if (Listed(pool.refused, lease)) {
    result.outcome.end = RenderEnd::kRefused;
    return result;
  }
  int slot = -1;
  const bool ownRenderer = job.budgetClass == BudgetClass::kViewer;
  const Pick pick = AcquireSlot(lease.documentId, ownRenderer, job.cancel, slot);
  if (pick == Pick::kStartsFailing) {
    AcquireSRWLockShared(&pool.lock);
    result.outcome.end = pool.startFailure;
    ReleaseSRWLockShared(&pool.lock);
    return result;
  }
  if (pick == Pick::kCancelled) {
    result.outcome.end = RenderEnd::kCancelled;
    return result;
  }
  RendererSlot& held = pool.slots[slot];
  if (ownRenderer && !FreshFor(held, lease.documentId)) EndSlotRenderer(held);
  int freshEnds = Listed(pool.suspected, lease) ? 1 : 0;
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    const RendererStart start = EnsureRunning(held, job.cancel);
    if (start != RendererStart::kStarted) {
      // A renderer that cannot start again after one ended with the job
      // leaves the job unanswered, as a renderer's end does.
      if (attempt > 0) break;
      // A viewer's slot stays its own, for its next request and for its
      // release.
      lease.slot = slot;
      FreeSlot(slot);
      result.outcome.end = EndOfFailedStart(start);
      return result;
    }
    const bool fresh = FreshFor(held, lease.documentId);
    RendererFate fate = RendererFate::kNotTaken;
    result = Ask(held, job, fate);
    const int freshEndsBefore = freshEnds;
    const Verdict verdict = Judge(fate, fresh, freshEnds);
    if (verdict == Verdict::kRefuse) List(pool.refused, lease);
    if (freshEnds == 1 && freshEndsBefore == 0) List(pool.suspected, lease);
    if (verdict != Verdict::kTryAgain || Cancelled(job.cancel)) break;
  }
  lease.slot = slot;
  // Thumbnails come in series of one size; a viewer's box changes with it.
  lease.spareBytes = job.budgetClass == BudgetClass::kThumbnail
                         ? PixelBytesFor(job.boxWidth, job.boxHeight)
                         : 0;
  FreeSlot(slot);
  return result;
}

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
    held = !slot.busy && slot.renderer.process && slot.keptDocumentId == lease->documentId;
    if (held) slot.busy = true;
    ReleaseSRWLockExclusive(&pool.lock);
  }
  if (held) {
    RendererSlot& slot = pool.slots[index];
    RendererControl& control = *slot.renderer.control;
    control.command = static_cast<int32_t>(RendererCommand::kDropDocument);
    // Made now, after the document's last answer, not while a render is
    // awaited: a small render answers sooner than a section is made.
    control.spareSection = PrepareSpare(slot, lease->spareBytes);
    control.spareBytes = slot.spare.bytes;
    Publish(slot);
    const RendererFate fate = Watch(slot, nullptr, kDeadlineGraceMilliseconds, nullptr);
    if (fate == RendererFate::kAnswered) slot.keptDocumentId = 0;
    Settle(slot, fate);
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
    slot.ownerDocumentId = 0;
  }
}
