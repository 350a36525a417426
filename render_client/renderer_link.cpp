#include "render_client/renderer_link.h"

#include <psapi.h>

#include <algorithm>
#include <cstring>

#include "raster/composite.h"
#include "raster/fit.h"
#include "raster/render.h"
#include "render_client/section_security.h"
#include "renderer/handoff.h"

OwnedHandle& OwnedHandle::operator=(OwnedHandle&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

void OwnedHandle::Close() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
}

RemoteHandle::RemoteHandle(HANDLE process, HANDLE local, DWORD access) {
  HANDLE duplicate = nullptr;
  if (local && DuplicateHandle(GetCurrentProcess(), local, process, &duplicate, access, FALSE, 0)) {
    process_ = process;
    value_ = reinterpret_cast<uintptr_t>(duplicate);
  }
}

RemoteHandle::RemoteHandle(RemoteHandle&& other) noexcept
    : process_(other.process_), value_(other.value_) {
  other.value_ = 0;
}

RemoteHandle& RemoteHandle::operator=(RemoteHandle&& other) noexcept {
  if (this != &other) {
    Close();
    process_ = other.process_;
    value_ = other.value_;
    other.value_ = 0;
  }
  return *this;
}

uint64_t RemoteHandle::HandOver() {
  const uint64_t value = value_;
  value_ = 0;
  return value;
}

void RemoteHandle::Close() {
  if (value_) {
    DuplicateHandle(process_, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value_)), nullptr,
                    nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
  }
  value_ = 0;
}

MappedView& MappedView::operator=(MappedView&& other) noexcept {
  if (this != &other) {
    Close();
    view_ = other.view_;
    other.view_ = nullptr;
  }
  return *this;
}

void MappedView::Close() {
  if (view_) UnmapViewOfFile(view_);
  view_ = nullptr;
}

namespace {

bool Cancelled(const volatile int32_t* cancel) { return cancel && *cancel != 0; }

// Sends the request whose fields are written, under this process's own
// number.
void Publish(RendererLink& link, uint32_t deadline) {
  RendererControl& control = *link.process.control;
  link.requestNumber += 1;
  link.inFlight = {link.requestNumber, GetTickCount64(), deadline, 0};
  PublishCounter(control.requestNumber, link.requestNumber, control.rendererAsleep,
                 link.process.request);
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

// Waits for the answer to the request in flight (telling job of its
// stages, when there is one). What it watches comes from this process and
// the system (the number it sent, the process handle, the renderer's
// memory as the system counts it, the clock here); of the control block it
// reads the answered number, once per look, and for the job's stages alone
// the taken and parsed numbers. The cancel, once seen, is copied into the
// block and recorded in the request's InFlight.
RendererFate Watch(RendererLink& link, const volatile int32_t* cancel, uint64_t memoryCap,
                   ULONGLONG abandonAt, const RenderJob* job) {
  RendererProcess& renderer = link.process;
  RendererControl& control = *renderer.control;
  InFlight& request = link.inFlight;
  const auto answered = [&] { return LoadCounter(control.answeredNumber) == request.number; };
  JobStage reported = JobStage::kHandingOver;
  // An answer comes after the stages: one that came before the job was
  // told of them (within the spin, say) tells them now.
  const auto answer = [&] {
    ReportStage(control, request.number, job, reported);
    return RendererFate::kAnswered;
  };
  if (SpinUntil(kSpinMicroseconds, answered)) return answer();
  HANDLE events[2] = {renderer.done, renderer.process};
  for (;;) {
    DWORD sleep = 10;
    if (abandonAt) {
      const ULONGLONG now = GetTickCount64();
      sleep = now >= abandonAt ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(10, abandonAt - now));
    }
    const DWORD woken = SleepUnless(control.clientAsleep, answered, events, 2, sleep);
    if (answered()) return answer();
    ReportStage(control, request.number, job, reported);
    if (woken == WAIT_OBJECT_0 + 1 || woken == WAIT_FAILED) return RendererFate::kDied;
    if (CommittedBytes(link) > memoryCap) return RendererFate::kOverCap;
    const ULONGLONG now = GetTickCount64();
    const bool abandon = abandonAt && now >= abandonAt;
    if (!request.cancelledAt && (Cancelled(cancel) || abandon)) {
      control.cancel = 1;
      request.cancelledAt = now;
    }
    if (abandon) return RendererFate::kAbandoned;
    if (request.cancelledAt && now - request.cancelledAt > kCancelGraceMilliseconds) {
      return RendererFate::kMissedCancel;
    }
    if (now - request.sentAt > request.deadline) return RendererFate::kPastDeadline;
  }
}

// How long a renderer just started has to answer its first request, which
// carries no document. As long as a thumbnail's render may take, since a
// process start under emulation takes tens of seconds.
uint32_t StartMilliseconds() {
  return LimitsFor(BudgetClass::kThumbnail, nullptr).milliseconds + kDeadlineGraceMilliseconds;
}

// The size of a section the renderer writes the result into: room for the
// library's pixels of the largest raster the box can fit, since a large
// raster is drawn there and compacted into the DIB's rows in place (a
// smaller one only gets its rows written there). Its pages are only
// reserved: the renderer commits those of the fitted raster it writes, so
// a kept picture of a wide drawing holds no commit for the rest of the box.
uint64_t PixelBytesFor(int32_t boxWidth, int32_t boxHeight) {
  const uint64_t width = static_cast<uint64_t>(std::clamp(boxWidth, 1, kMaxRasterSide));
  const uint64_t height = static_cast<uint64_t>(std::clamp(boxHeight, 1, kMaxRasterSide));
  return 4 * width * height;
}

// Thumbnails of up to this many bytes of pixels (a box of 2048 x 2048)
// share the kept pixel section: an idle renderer holds its memory.
constexpr uint64_t kLargestKeptPixelBytes = uint64_t(16) << 20;

// The kept pixel section, made (or replaced by a larger one) when this
// request needs more than it has; false when it cannot be had.
bool EnsureKeptPixels(KeptPixels& kept, uint64_t bytes) {
  if (kept.section.get() && kept.bytes >= bytes) return true;
  KeptPixels made;
  made.section = OwnedHandle(CreateReservedSection(bytes));
  if (!made.section.get()) return false;
  made.view = MappedView(made.section.get(), FILE_MAP_READ | FILE_MAP_WRITE, bytes);
  // Committed here once: this process reads every answer's rows from it.
  if (!made.view.get() || !VirtualAlloc(made.view.get(), bytes, MEM_COMMIT, PAGE_READWRITE)) {
    return false;
  }
  made.bytes = bytes;
  kept = std::move(made);
  return true;
}

// Where one request's result is written: the kept section (a thumbnail's),
// or a section of its own (a viewer's picture, or a thumbnail larger than
// the kept one may be). The remote handles travel with the request.
struct RequestPixels {
  OwnedHandle own;  // null: the kept section
  RemoteHandle ownRemote;
  RemoteHandle keptRemote;  // the kept section, when this request hands it over
  uint64_t bytes = 0;
};

enum class Prepared { kReady, kNoMemory, kGone };

Prepared PreparePixels(RendererLink& link, const RenderJob& job, RequestPixels& pixels) {
  const uint64_t bytes = PixelBytesFor(job.boxWidth, job.boxHeight);
  const HANDLE process = link.process.process;
  if (job.budgetClass == BudgetClass::kThumbnail && bytes <= kLargestKeptPixelBytes) {
    KeptPixels& kept = link.keptPixels;
    const HANDLE before = kept.section.get();
    if (!EnsureKeptPixels(kept, bytes)) return Prepared::kNoMemory;
    if (kept.section.get() != before) kept.handedOver = false;
    if (!kept.handedOver) {
      pixels.keptRemote = RemoteHandle(process, kept.section.get(), FILE_MAP_READ | FILE_MAP_WRITE);
      if (!pixels.keptRemote.value()) return Prepared::kGone;
    }
    pixels.bytes = kept.bytes;
    return Prepared::kReady;
  }
  pixels.own = OwnedHandle(CreateReservedSection(bytes));
  if (!pixels.own.get()) return Prepared::kNoMemory;
  pixels.ownRemote = RemoteHandle(process, pixels.own.get(), FILE_MAP_READ | FILE_MAP_WRITE);
  if (!pixels.ownRemote.value()) return Prepared::kGone;
  pixels.bytes = bytes;
  return Prepared::kReady;
}

// Writes the request and sends it; false when the document's section
// could not be handed over (the renderer is gone). The bytes go only when
// the renderer does not hold the document's parse.
bool SendRender(RendererLink& link, const RenderJob& job, RequestPixels& pixels) {
  RendererProcess& renderer = link.process;
  RendererControl& control = *renderer.control;
  const bool held = link.parseHeld && link.documentId == job.bytes->id;
  RemoteHandle bytesRemote;
  if (!held && job.bytes->length <= kBytesWindowBytes) {
    std::memcpy(renderer.window, job.bytes->data, job.bytes->length);
  } else if (!held) {
    bytesRemote = RemoteHandle(renderer.process, job.bytes->section, FILE_MAP_READ);
    if (!bytesRemote.value()) return false;
  }
  control.command = static_cast<int32_t>(held ? RendererCommand::kRenderHeld
                                              : RendererCommand::kRender);
  control.documentId = job.bytes->id;
  control.bytesSection = bytesRemote.HandOver();
  control.bytesLength = held ? 0 : job.bytes->length;
  control.pixelSection = pixels.ownRemote.HandOver();
  control.pixelBytes = pixels.bytes;
  control.keptPixelSection = pixels.keptRemote.HandOver();
  control.keptPixelBytes = control.keptPixelSection ? link.keptPixels.bytes : 0;
  if (control.keptPixelSection) link.keptPixels.handedOver = true;
  control.budgetClass = static_cast<int32_t>(job.budgetClass);
  control.boxWidth = job.boxWidth;
  control.boxHeight = job.boxHeight;
  control.backdropLight = job.backdrop.light;
  control.backdropDark = job.backdrop.dark;
  control.backdropSquare = job.backdrop.square;
  control.cancel = 0;
  Publish(link, LimitsFor(job.budgetClass, nullptr).milliseconds + kDeadlineGraceMilliseconds);
  return true;
}

// One read of a field the renderer writes: the compiler may neither read
// it again nor tear it.
int32_t ReadOnce(const int32_t& field) { return __atomic_load_n(&field, __ATOMIC_RELAXED); }

// A thumbnail is copied into a bitmap of this process's own before the
// next request reuses its section, so that no renderer can write the
// pixels once the caller has them; a viewer's picture (up to 8192 x 8192)
// is its request's section itself, from a renderer that draws that
// document only. A section of a request's own has its rows' pages
// committed here first: the renderer commits what it writes, but one that
// did not must not make this process read a page that is only reserved.
HBITMAP BitmapOfAnswer(const RendererLink& link, const RenderJob& job, FittedSize size,
                       const RequestPixels& pixels) {
  const size_t rowBytes = BgrRowStride(size.width) * static_cast<size_t>(size.height);
  void* bits = nullptr;
  if (!pixels.own.get()) {
    HBITMAP bitmap = CreateBgrSection(size.width, size.height, nullptr, &bits);
    if (bitmap) std::memcpy(bits, link.keptPixels.view.get(), rowBytes);
    return bitmap;
  }
  const MappedView rows(pixels.own.get(), FILE_MAP_READ | FILE_MAP_WRITE, rowBytes);
  if (!rows.get() || !VirtualAlloc(rows.get(), rowBytes, MEM_COMMIT, PAGE_READWRITE)) {
    return nullptr;
  }
  if (job.budgetClass != BudgetClass::kThumbnail) {
    return CreateBgrSection(size.width, size.height, pixels.own.get(), &bits);
  }
  HBITMAP bitmap = CreateBgrSection(size.width, size.height, nullptr, &bits);
  if (bitmap) std::memcpy(bits, rows.get(), rowBytes);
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
// not is the renderer's failure (kRendererEnded).
RenderResult ReadAnswer(const RendererLink& link, const RenderJob& job,
                        const RequestPixels& pixels) {
  const RendererControl& control = *link.process.control;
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
  result.bitmap = BitmapOfAnswer(link, job, size, pixels);
  if (!result.bitmap) result.outcome.end = RenderEnd::kNoMemory;
  return result;
}

}  // namespace

bool LinkRuns(const RendererLink& link) { return link.process.process != nullptr; }

uint64_t CommittedBytes(const RendererLink& link) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (!K32GetProcessMemoryInfo(link.process.process, &counters, sizeof(counters))) return 0;
  return counters.PagefileUsage;
}

void EndLink(RendererLink& link) {
  // The renderer's handles end with it; this process's are closed.
  EndRenderer(link.process);
  link.requestNumber = 0;
  link.inFlight = {};
  link.documentId = 0;
  link.parseHeld = false;
  link.keptPixels = KeptPixels();
  link.retired.Close();
}

RendererStart StartLink(RendererLink& link, uint64_t memoryCap, const volatile int32_t* cancel) {
  EndLink(link);
  RendererStart start = StartRenderer(memoryCap, cancel, link.process);
  if (start != RendererStart::kStarted) return start;
  RendererControl& control = *link.process.control;
  control.command = static_cast<int32_t>(RendererCommand::kDropDocument);
  Publish(link, StartMilliseconds());
  if (Watch(link, nullptr, memoryCap, 0, nullptr) != RendererFate::kAnswered) {
    EndLink(link);
    start = RendererStart::kFailed;
  }
  return start;
}

RendererFate AskRender(RendererLink& link, const RenderJob& job, uint64_t memoryCap,
                       ULONGLONG abandonAt, RenderResult& result) {
  RequestPixels pixels;
  const Prepared prepared = PreparePixels(link, job, pixels);
  if (prepared == Prepared::kNoMemory) return RendererFate::kNoMemory;
  // A handle that cannot be handed over: the renderer is gone.
  if (prepared == Prepared::kGone || !SendRender(link, job, pixels)) return RendererFate::kNotTaken;
  link.retired.Close();  // while the renderer draws
  RendererFate fate = Watch(link, job.cancel, memoryCap, abandonAt, &job);
  if (fate == RendererFate::kAnswered) {
    result = ReadAnswer(link, job, pixels);
    const RenderEnd end = result.outcome.end;
    link.documentId = job.bytes->id;
    link.parseHeld = end == RenderEnd::kDrawn || end == RenderEnd::kEmptyFit;
    if (end == RenderEnd::kRendererEnded) fate = RendererFate::kLied;
    // A renderer that could not map the kept section is handed it again.
    if (end == RenderEnd::kNoMemory && !pixels.own.get()) link.keptPixels.handedOver = false;
  }
  // A drawn viewer's bitmap maps a view of its own, which keeps the pixels
  // alive.
  link.retired = std::move(pixels.own);
  return fate;
}

RendererFate AwaitAbandoned(RendererLink& link, uint64_t memoryCap) {
  const RendererFate fate = Watch(link, nullptr, memoryCap, 0, nullptr);
  // Its result is nobody's; the renderer may hold the document's state.
  link.documentId = 0;
  link.parseHeld = false;
  return fate;
}

RendererFate AskDropDocument(RendererLink& link, uint64_t memoryCap) {
  RendererControl& control = *link.process.control;
  control.command = static_cast<int32_t>(RendererCommand::kDropDocument);
  control.keptPixelSection = 0;
  Publish(link, kDeadlineGraceMilliseconds);
  const RendererFate fate = Watch(link, nullptr, memoryCap, 0, nullptr);
  if (fate == RendererFate::kAnswered) {
    link.documentId = 0;
    link.parseHeld = false;
  }
  return fate;
}
