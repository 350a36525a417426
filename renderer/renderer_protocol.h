// What a plug-in client and one renderer process share: a control block in
// a section the client creates, a bytes window (a second section, which the
// renderer may only read), and two auto-reset events (request, done).
//
// The start: the renderer inherits no handle. Its command line carries the
// protocol's version and a start cookie, in decimal. The client duplicates
// the control section into the suspended renderer first, then the other
// three handles with the least access each needs, writes their values, the
// cookie and the sandbox's parts it asked for into the block, and lets it
// run. The renderer finds the block among its own handles by the cookie,
// checks the version and each part asked for (renderer/sandbox_check.h),
// writes what it found (rendererVersion, sandbox), sets `ready` and wakes
// the client; only then does it serve, and only if it found every part.
// The client refuses a renderer of another version or one that reports
// less than was asked.
//
// One request at a time per renderer:
//   client   writes the request fields, bumps `requestNumber` and wakes the
//            renderer. A document's bytes go only to a renderer that does
//            not hold its parse (kRender: one that fits the bytes window is
//            copied into it, a larger one comes as a section of its own); a
//            renderer known to hold it (it answered the document's last
//            request drawn or fitted to nothing) is sent kRenderHeld and no
//            bytes;
//   renderer maps the pixel section, writes the result rows into it, writes
//            the answer fields, sets `answeredNumber` and wakes the client;
//            then lets go of the request's sections.
// As soon as the document has parsed into a drawing that fits the box, and
// before it is drawn, the renderer sets `parsedNumber` to the request's
// number: the client can tell a file still drawing from one that is no
// drawing long before the answer.
// Pixel sections: a viewer's request hands over a section of its own
// (`pixelSection`), which becomes the viewer's picture. Thumbnails share one
// that the renderer keeps mapped for its life (`pixelSection` 0): handed
// over once as `keptPixelSection`, with the first request that needs it or
// a larger one (it replaces the one kept before), so that a thumbnail
// costs no section made, handed over or faulted in. The client copies each
// thumbnail's rows out into a bitmap of its own before it sends the next
// request, so the renderer never writes pixels the client has taken.
//
// The counters, each written by one side only (C: client, R: renderer):
//
//   requestNumber  C  n-1 ──► n           (a request is sent)
//   takenNumber    R        n-1 ──► n     (the renderer has begun it)
//   parsedNumber   R            ... ──► n (its document is a drawing; not
//                                          for every request)
//   answeredNumber R               n-1 ──► n  (the answer fields are written)
//   rendererAsleep R  1 while it sleeps on `request`: C sets the event
//   clientAsleep   C  1 while it sleeps on `done`: R sets the event
//
// The client numbers requests itself and never reads its own number back;
// of the renderer's counters it believes only the one that equals the
// number it sent, and blames nothing on takenNumber or parsedNumber.
// Each side spins a short while before it sleeps on its event, and says when
// it sleeps, so that requests in quick succession cost no call into the
// system (renderer/handoff.h).
// Section handles in the block are values valid in the renderer (the client
// duplicates them into it), each the renderer's to close.
// The pixel section's result is the BGR rows of a top-down 24-bit DIB of
// width x height, from offset 0.
//
// Fixed-width fields only, each at its natural alignment, so that a 32-bit
// client and a 64-bit renderer see one layout (checked below). A renderer is
// never trusted: the client checks every answer against what it asked for.
#pragma once

#include <cstddef>
#include <cstdint>

// The plug-in and the renderer program are separate files: a renderer that
// speaks another version is a failed start, checked on both sides.
constexpr uint32_t kRendererProtocolVersion = 4;

enum class RendererCommand : int32_t {
  kRender = 0,        // draw these bytes (parsing them unless their parse is held)
  kDropDocument = 1,  // let go of the kept parse; no sections
  kRenderHeld = 2,    // draw the parse held for documentId; no bytes. One
                      // that holds none answers an ending no render has.
};

// Documents up to this size travel in the bytes window: copying them costs
// less than a section of their own handed over and mapped.
constexpr uint64_t kBytesWindowBytes = uint64_t(1) << 20;

struct RendererControl {
  // Written by the client before each request.
  uint64_t documentId;    // the renderer keeps the parse of the last one it drew
  uint64_t bytesSection;  // read-only section of the document's bytes; 0: in the window
  uint64_t bytesLength;
  uint64_t pixelSection;  // writable section for the result; 0: the kept one
  uint64_t pixelBytes;    // the size of the one drawn into
  // With a render: a pixel section to keep from now on (0: keep the one
  // kept), replacing the one kept before.
  uint64_t keptPixelSection;
  uint64_t keptPixelBytes;
  int32_t command;        // RendererCommand
  int32_t budgetClass;    // BudgetClass
  int32_t boxWidth;
  int32_t boxHeight;
  int32_t backdropSquare;
  uint8_t backdropLight;
  uint8_t backdropDark;
  uint8_t reserved[2];
  // Set by the client while a request runs; the budget reads it at every
  // charge.
  volatile int32_t cancel;
  // Written by the renderer.
  int32_t status;  // RenderEnd, one of the pipeline's endings
  int32_t width;   // the fitted size
  int32_t height;
  // Unused, in its place so that the fields after it keep their offsets
  // (the watchdog asks the system for the renderer's memory).
  uint32_t reservedWord;
  volatile uint32_t requestNumber;   // client: counts requests
  volatile uint32_t answeredNumber;  // renderer: the request it answers
  volatile int32_t rendererAsleep;   // renderer: 1 while it sleeps on `request`
  volatile int32_t clientAsleep;     // client: 1 while it sleeps on `done`
  // Renderer: the request it has begun, so that a renderer found dead can
  // be told from one that died of the request.
  volatile uint32_t takenNumber;
  // The start (above). Client, before the renderer runs: the cookie and the
  // values of the duplicated handles in the renderer.
  uint64_t startCookie;
  uint64_t requestEvent;
  uint64_t doneEvent;
  uint64_t bytesWindow;
  // Renderer, before `ready`.
  uint32_t rendererVersion;
  uint32_t sandbox;  // the SandboxPart bits it found (renderer/sandbox_parts.h)
  volatile uint32_t ready;
  // Renderer: the request whose document has parsed into a drawing, and is
  // being drawn.
  volatile uint32_t parsedNumber;
  // Client, before the renderer runs: the SandboxPart bits it asked for,
  // and the number that names its desktop (RendererDesktopName).
  uint32_t sandboxAsked;
  uint32_t reservedAfterAsked;
  uint64_t desktopId;
};

static_assert(sizeof(RendererControl) == 184, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, command) == 56, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, backdropLight) == 76, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, cancel) == 80, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, reservedWord) == 96, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, takenNumber) == 116, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, startCookie) == 120, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, ready) == 160, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, parsedNumber) == 164, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, desktopId) == 176, "one layout for both bitnesses");
