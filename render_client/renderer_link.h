// The protocol's client side (renderer/renderer_protocol.h) for one
// renderer process: a RendererLink owns every section and handle this
// process shares with that renderer, sends one request at a time under its
// own numbers, watches for the answer with the host's own clock and the
// system's account of the process, and reads the answer once, checked. It
// holds no policy: which renderer draws what, blame and recycling are the
// pool's (renderer_pool.h).
//
// What each handle is, and who closes it:
//   OwnedHandle   a handle of this process's own; closed with its holder.
//   RemoteHandle  a handle duplicated into the renderer with the least
//                 access it needs; closed there with its holder unless a
//                 request handed it over, which makes it the renderer's.
//   MappedView    a view mapped here; unmapped with its holder.
// Every section comes from section_security.h (a list that grants nobody
// anything), so no handle the renderer holds can be widened.
#pragma once

#include <windows.h>

#include <cstdint>

#include "render_client/render_job.h"
#include "render_client/renderer_process.h"

constexpr uint32_t kCancelGraceMilliseconds = 500;
constexpr uint32_t kDeadlineGraceMilliseconds = 2000;

class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { Close(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  OwnedHandle& operator=(OwnedHandle&& other) noexcept;
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return handle_; }
  void Close();

 private:
  HANDLE handle_ = nullptr;
};

class RemoteHandle {
 public:
  RemoteHandle() = default;
  // Value 0 when the handle could not be duplicated (the renderer is gone).
  RemoteHandle(HANDLE process, HANDLE local, DWORD access);
  ~RemoteHandle() { Close(); }
  RemoteHandle(RemoteHandle&& other) noexcept;
  RemoteHandle& operator=(RemoteHandle&& other) noexcept;
  RemoteHandle(const RemoteHandle&) = delete;
  RemoteHandle& operator=(const RemoteHandle&) = delete;
  uint64_t value() const { return value_; }
  // The value, from now on the renderer's to close.
  uint64_t HandOver();

 private:
  void Close();
  HANDLE process_ = nullptr;
  uint64_t value_ = 0;
};

class MappedView {
 public:
  MappedView() = default;
  MappedView(HANDLE section, DWORD access, size_t bytes)
      : view_(MapViewOfFile(section, access, 0, 0, bytes)) {}
  ~MappedView() { Close(); }
  MappedView(MappedView&& other) noexcept : view_(other.view_) { other.view_ = nullptr; }
  MappedView& operator=(MappedView&& other) noexcept;
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;
  void* get() const { return view_; }

 private:
  void Close();
  void* view_ = nullptr;
};

// The pixel section that thumbnails share, kept for the renderer's life:
// mapped here (its pages committed once) and, from the first request that
// hands it over, in the renderer.
struct KeptPixels {
  OwnedHandle section;
  MappedView view;
  uint64_t bytes = 0;
  bool handedOver = false;
};

// The request in flight, as this process counts it.
struct InFlight {
  uint32_t number = 0;
  ULONGLONG sentAt = 0;
  uint32_t deadline = 0;     // milliseconds from sentAt
  ULONGLONG cancelledAt = 0; // when the cancel was copied into the block (0: not)
};

struct RendererLink {
  RendererProcess process = {};  // all zero when none runs
  uint32_t requestNumber = 0;    // the last request sent, never read back
  InFlight inFlight;
  // The document of the last request answered, and whether the renderer
  // holds its parse (it answered it drawn or fitted to nothing): then its
  // next render is sent without the bytes.
  uint64_t documentId = 0;
  bool parseHeld = false;
  KeptPixels keptPixels;
  OwnedHandle retired;  // the last request's own pixel section, closed while the next draws
};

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
  kAbandoned,     // the caller's wait ended first: cancelled, still running
};

bool LinkRuns(const RendererLink& link);
// Starts the renderer (renderer_process.h); one whose handshake passed
// still has to answer a request without a document before it counts as
// started: until then no file's bytes have reached it, so one that cannot
// is a failed start, no file's fault.
RendererStart StartLink(RendererLink& link, uint64_t memoryCap, const volatile int32_t* cancel);
// Ends the renderer (if it runs) and lets go of everything shared with it.
void EndLink(RendererLink& link);
// The renderer's committed private memory, as the system counts it.
uint64_t CommittedBytes(const RendererLink& link);

// Sends the job's render and waits for its answer, for nothing longer than
// the watchdog allows (the budget's deadline and kDeadlineGrace, the memory
// cap, kCancelGrace after the job's cancel flag was seen), and until
// abandonAt (GetTickCount64; 0: never): then the renderer is told to
// cancel and kAbandoned comes back, with the request still in flight
// (AwaitAbandoned). The result is filled in only when answered; an answer
// that fails its checks comes back as kLied.
RendererFate AskRender(RendererLink& link, const RenderJob& job, uint64_t memoryCap,
                       ULONGLONG abandonAt, RenderResult& result);
// The rest of an abandoned request's watch: its answer (dropped) or its
// other fate.
RendererFate AwaitAbandoned(RendererLink& link, uint64_t memoryCap);
// Tells the renderer to let go of the parse it holds.
RendererFate AskDropDocument(RendererLink& link, uint64_t memoryCap);
