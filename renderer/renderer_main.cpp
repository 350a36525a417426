// The renderer process: draws documents for the plug-in in a process of its
// own, so that whatever a file does to the library (a crash, a hang, memory
// without end) costs only this process, which the plug-in then replaces.
//
// It opens no file and makes no window. Everything arrives through the
// handles the client duplicated into it (renderer_protocol.h), and it
// serves only once it has found every part of its sandbox that the client
// asked for (renderer/sandbox_check.h; under Wine, which enforces no token,
// it cannot tell the token's): the document's bytes in
// a read-only window (or a read-only section of their own), the result as
// rows written into a section the client copies into its bitmap (a
// thumbnail's, which this renderer keeps mapped for the next thumbnail) or
// turns into one (a viewer's, a section of its own per request). The parse
// of the last document drawn is kept, so a viewer's zoom steps neither
// parse again nor are sent the bytes again. It reports nothing of its own memory: the client's watchdog asks
// the system. An idle renderer sleeps on its request event and uses no
// processor time.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "raster/pipeline.h"
#include "raster/render_buffer.h"
#include "renderer/handoff.h"
#include "renderer/renderer_protocol.h"
#include "renderer/sandbox_check.h"
#include "renderer/sandbox_parts.h"
#include "renderer/test_hooks.h"
#include "renderer/wine_detect.h"

namespace {

HANDLE HandleFrom(uint64_t value) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)); }

// The control block among this process's handles: the section whose block
// holds the start's cookie. The client duplicated it in before this process
// ran its first instruction, so it is among the first few handle values.
RendererControl* FindControl(uint64_t cookie) {
  constexpr uintptr_t kMostHandleValue = 4 * 4096;
  for (uintptr_t value = 4; value <= kMostHandleValue; value += 4) {
    void* view = MapViewOfFile(reinterpret_cast<HANDLE>(value), FILE_MAP_READ | FILE_MAP_WRITE, 0,
                               0, sizeof(RendererControl));
    if (!view) continue;
    auto* control = static_cast<RendererControl*>(view);
    if (control->startCookie == cookie) return control;
    UnmapViewOfFile(view);
  }
  return nullptr;
}

// A view of a section that a request handed over, and that section's
// handle: both let go of together, whatever the render did.
struct RequestSection {
  HANDLE section = nullptr;
  void* view = nullptr;
  size_t size = 0;
  RequestSection() = default;
  RequestSection(uint64_t handle, DWORD access) { Map(handle, access); }
  ~RequestSection() { Release(); }
  RequestSection(const RequestSection&) = delete;
  RequestSection& operator=(const RequestSection&) = delete;

  void Map(uint64_t handle, DWORD access) {
    Release();
    section = HandleFrom(handle);
    if (!section) return;
    view = MapViewOfFile(section, access, 0, 0, 0);
    MEMORY_BASIC_INFORMATION region = {};
    if (view && VirtualQuery(view, &region, sizeof(region)) == sizeof(region)) {
      size = region.RegionSize;
    }
  }
  void Release() {
    if (view) UnmapViewOfFile(view);
    if (section) CloseHandle(section);
    section = nullptr;
    view = nullptr;
    size = 0;
  }
};

// Rasters up to this many bytes of library pixels (a view of 1920 x 1920)
// are drawn into memory the renderer keeps between requests, and the pass
// writes only the rows into the client's section: under Wine a fresh
// section's pages cost several times what private ones do to fault in
// (tools/bench/platform_costs), and kept pages cost nothing after the
// first request. Larger ones are drawn in the section and compacted in
// place, so that the renderer never holds their pixels twice.
constexpr uint64_t kKeptDrawingBytes = uint64_t(16) << 20;

struct PixelMemory {
  uint8_t* pixels;  // the client's section
  uint64_t bytes;
  RenderBuffer* drawing;  // kept between requests
  RendererControl* control;
  uint32_t number;  // the request's
};

// Asked for once the document has parsed into a drawing and been fitted:
// the client hears now that the file is a drawing, before it is drawn.
PipelineTarget TargetInSection(void* context, FittedSize size) {
  const auto* memory = static_cast<const PixelMemory*>(context);
  __atomic_store_n(&memory->control->parsedNumber, memory->number, __ATOMIC_SEQ_CST);
  const uint64_t needed = 4ull * static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height);
  if (!memory->pixels || needed > memory->bytes) return {nullptr, nullptr};
  // The section's pages are only reserved: what is written is committed,
  // the rows alone when the drawing is kept here, else the whole raster.
  const uint64_t rows = BgrRowStride(size.width) * static_cast<uint64_t>(size.height);
  if (needed <= kKeptDrawingBytes) {
    if (uint8_t* drawing = ReserveRenderBuffer(*memory->drawing, static_cast<size_t>(needed))) {
      if (!VirtualAlloc(memory->pixels, static_cast<size_t>(rows), MEM_COMMIT, PAGE_READWRITE)) {
        return {nullptr, nullptr};
      }
      return {drawing, memory->pixels};
    }
  }
  if (!VirtualAlloc(memory->pixels, static_cast<size_t>(needed), MEM_COMMIT, PAGE_READWRITE)) {
    return {nullptr, nullptr};
  }
  return {memory->pixels, memory->pixels};
}

struct KeptState {
  KeptParse parse;
  uint64_t documentId = 0;
  RenderBuffer drawing{nullptr, 0};
};

bool IsRender(int32_t command) {
  return command == static_cast<int32_t>(RendererCommand::kRender) ||
         command == static_cast<int32_t>(RendererCommand::kRenderHeld);
}

// The sections one request hands over, mapped for it, and let go of only
// once it is answered, so that the client does not wait for that; and the
// pixel section it draws into: its own, or the one this renderer keeps
// for thumbnails (replaced first when the request hands over another).
struct RequestSections {
  RequestSection bytes;
  RequestSection ownPixels;
  const RequestSection* pixels = &ownPixels;
  RequestSections(const RendererControl& control, RequestSection& keptPixels) {
    if (!IsRender(control.command)) return;
    if (control.command == static_cast<int32_t>(RendererCommand::kRender)) {
      bytes.Map(control.bytesSection, FILE_MAP_READ);
    }
    if (control.keptPixelSection) keptPixels.Map(control.keptPixelSection, FILE_MAP_READ | FILE_MAP_WRITE);
    if (control.pixelSection) {
      ownPixels.Map(control.pixelSection, FILE_MAP_READ | FILE_MAP_WRITE);
    } else {
      pixels = &keptPixels;
    }
  }
};

// Where documents up to kBytesWindowBytes arrive, mapped for the process's life.
struct BytesWindow {
  HANDLE section;
  const char* view;
};

// Where the request's bytes are: the section that holds them (the window,
// or a section of their own), and the bytes. Null bytes when they are not where the request
// says.
struct RequestBytes {
  HANDLE section;
  const char* bytes;
};

RequestBytes FindBytes(const RendererControl& control, const RequestSections& sections,
                          const BytesWindow& window) {
  if (!control.bytesSection) {
    return {window.section, control.bytesLength <= kBytesWindowBytes ? window.view : nullptr};
  }
  if (!sections.bytes.view || sections.bytes.size < control.bytesLength) return {nullptr, nullptr};
  return {sections.bytes.section, static_cast<const char*>(sections.bytes.view)};
}

// The ending a renderer answers when it is asked to draw a parse it does
// not hold: none that a render has, so the client takes it for a renderer
// that failed.
constexpr int32_t kParseNotHeld = -1;

RenderOutcome Render(RendererControl& control, KeptState& kept, const RequestSections& sections,
                     const BytesWindow& window) {
  const bool held = control.command == static_cast<int32_t>(RendererCommand::kRenderHeld);
  if (control.documentId != kept.documentId) {
    kept.parse = KeptParse();
    kept.documentId = control.documentId;
  }
  if (held && !kept.parse.document) {
    return {static_cast<RenderEnd>(kParseNotHeld), {0, 0}, 0};
  }
  const RequestBytes found =
      held ? RequestBytes{nullptr, nullptr} : FindBytes(control, sections, window);
  const char* data = found.bytes;
  if ((!held && !data) || !sections.pixels->view) {
    return {RenderEnd::kNoMemory, {0, 0}, 0};
  }
  const size_t length = held ? 0 : static_cast<size_t>(control.bytesLength);
  ActOutResentBytes(data, length, kept.parse.document != nullptr);
  ActOutTestFault(data, length, found.section);
  const BudgetClass budgetClass =
      control.budgetClass == static_cast<int32_t>(BudgetClass::kViewer) ? BudgetClass::kViewer
                                                                       : BudgetClass::kThumbnail;
  const PipelineRequest request = {
      data,
      length,
      control.boxWidth,
      control.boxHeight,
      {control.backdropLight, control.backdropDark, control.backdropSquare},
      budgetClass,
      &control.cancel,
      &kept.parse,
  };
  PixelMemory memory = {static_cast<uint8_t*>(sections.pixels->view),
                        std::min<uint64_t>(control.pixelBytes, sections.pixels->size), &kept.drawing,
                        &control, LoadCounter(control.takenNumber)};
  RenderOutcome outcome = RunPipeline(request, TargetInSection, &memory);
  outcome.end = static_cast<RenderEnd>(TestEndReport(data, length, static_cast<int32_t>(outcome.end)));
  return outcome;
}

void Answer(RendererControl& control, KeptState& kept, const RequestSections& sections,
            const BytesWindow& window) {
  RenderOutcome result = {RenderEnd::kDrawn, {0, 0}, 0};
  if (!IsRender(control.command)) {
    kept.parse = KeptParse();
    kept.documentId = 0;
  } else {
    result = Render(control, kept, sections, window);
  }
  control.status = static_cast<int32_t>(result.end);
  control.width = result.size.width;
  control.height = result.size.height;
}

// After an answer the renderer keeps watching for the next request this
// long before it sleeps: only as long as a client that asks again at once
// takes to do so. A folder's next thumbnail comes later than that, and
// waking for it costs less than spinning for it.
constexpr double kSpinMicroseconds = 50;

// Waits for a request after the one answered; false when the event is gone.
bool AwaitRequest(RendererControl& control, HANDLE request, uint32_t answered) {
  const auto arrived = [&] { return LoadCounter(control.requestNumber) != answered; };
  if (SpinUntil(kSpinMicroseconds, arrived)) return true;
  for (;;) {
    if (SleepUnless(control.rendererAsleep, arrived, &request, 1, INFINITE) != WAIT_OBJECT_0) {
      return false;
    }
    if (arrived()) return true;
  }
}

// Whatever goes wrong, the process ends at once and the client sees it end:
// no debugger is started, no dialog waits (the job's own setting to that
// end is not honoured everywhere).
LONG WINAPI EndOnUnhandledException(EXCEPTION_POINTERS* exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

// The start's handshake: what this renderer found, written before `ready`,
// so that the client sees the whole of it. False when it must not serve.
bool ReportStart(RendererControl& control, HANDLE done) {
  const uint32_t asked = control.sandboxAsked;
  const uint32_t found = TestSandboxReport(CheckOwnSandbox(asked, control.desktopId));
  control.rendererVersion = TestVersionReport(kRendererProtocolVersion);
  control.sandbox = found;
  __atomic_store_n(&control.ready, 1u, __ATOMIC_SEQ_CST);
  SetEvent(done);
  return PartsMissing(asked, found, RunsUnderWine()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(EndOnUnhandledException);
  ActOutStartFault();
  if (argc != 3) return 2;
  // A client of another version lays the block out otherwise: not looked at.
  if (std::strtoul(argv[1], nullptr, 10) != kRendererProtocolVersion) return 2;
  RendererControl* control = FindControl(std::strtoull(argv[2], nullptr, 10));
  if (!control) return 3;
  const HANDLE request = HandleFrom(control->requestEvent);
  const HANDLE done = HandleFrom(control->doneEvent);
  BytesWindow window = {HandleFrom(control->bytesWindow), nullptr};
  window.view = static_cast<const char*>(
      MapViewOfFile(window.section, FILE_MAP_READ, 0, 0, kBytesWindowBytes));
  if (!window.view) return 3;
  if (!ReportStart(*control, done)) return 7;
  KeptState kept;
  RequestSection keptPixels;
  uint32_t answered = 0;
  while (AwaitRequest(*control, request, answered)) {
    const uint32_t number = LoadCounter(control->requestNumber);
    __atomic_store_n(&control->takenNumber, number, __ATOMIC_SEQ_CST);
    const RequestSections sections(*control, keptPixels);
    Answer(*control, kept, sections, window);
    PublishCounter(control->answeredNumber, number, control->clientAsleep, done);
    answered = number;
  }
  return 5;
}
