// What a plug-in client and one renderer process share: a control block in
// a section the client creates, and two auto-reset events (request, done).
// The three handles reach the renderer inheritable, as decimal numbers on its
// command line, in this order: control section, request event, done event.
//
// One request at a time per renderer:
//   client   writes the request fields, then sets `request`;
//   renderer maps the document's bytes (read-only) and the pixel section,
//            writes the result rows into the pixel section, closes both handles,
//            writes the answer fields, then sets `done`.
// Section handles in the block are values valid in the renderer (the client
// duplicates them into it for each request). The pixel section's result is
// the BGR rows of a top-down 24-bit DIB of width x height, from offset 0.
//
// Fixed-width fields only, each at its natural alignment, so that a 32-bit
// client and a 64-bit renderer see one layout (checked below). A renderer is
// never trusted: the client checks every answer against what it asked for.
#pragma once

#include <cstddef>
#include <cstdint>

enum class RendererCommand : int32_t {
  kRender = 0,
  kDropDocument = 1,  // let go of the kept parse; no sections
};

struct RendererControl {
  // Written by the client before each request.
  uint64_t documentId;    // the renderer keeps the parse of the last one it drew
  uint64_t bytesSection;  // read-only section holding the document's bytes
  uint64_t bytesLength;
  uint64_t pixelSection;  // writable section, zero-filled, for the result
  uint64_t pixelBytes;    // its size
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
  int32_t status;  // PipelineStatus
  int32_t width;   // the fitted size
  int32_t height;
  // The renderer's own committed private memory, refreshed every few
  // milliseconds, so that a client of either bitness can watch it without
  // querying another process.
  volatile uint32_t privateKilobytes;
  uint32_t requestNumber;   // client: counts requests
  uint32_t answeredNumber;  // renderer: the request it answers
  uint32_t reserved2;
};

static_assert(sizeof(RendererControl) == 96, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, command) == 40, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, backdropLight) == 60, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, cancel) == 64, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, privateKilobytes) == 80, "one layout for both bitnesses");
static_assert(offsetof(RendererControl, answeredNumber) == 88, "one layout for both bitnesses");
