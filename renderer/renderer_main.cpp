// The renderer process: draws documents for the plug-in in a process of its
// own, so that whatever a file does to the library (a crash, a hang, memory
// without end) costs only this process, which the plug-in then replaces.
//
// It opens no file and makes no window. Everything arrives through the
// handles on its command line (renderer_protocol.h): the document's bytes as
// a read-only section, the result as rows written into a section the client
// turns into its bitmap. The parse of the last document drawn is
// kept, so a viewer's zoom steps do not parse again. A thread of its own
// publishes the process's committed memory for the client's watchdog.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "raster/pipeline.h"
#include "raster/render_buffer.h"
#include "renderer/renderer_protocol.h"
#include "renderer/test_hooks.h"

namespace {

HANDLE HandleFrom(uint64_t value) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)); }

HANDLE HandleArgument(const char* text) {
  return HandleFrom(std::strtoull(text, nullptr, 10));
}

// A view of a section that the request handed over, and that section's
// handle: both let go of together, whatever the render did.
struct RequestSection {
  HANDLE section = nullptr;
  void* view = nullptr;
  size_t size = 0;
  RequestSection(uint64_t handle, DWORD access) : section(HandleFrom(handle)) {
    if (!section) return;
    view = MapViewOfFile(section, access, 0, 0, 0);
    MEMORY_BASIC_INFORMATION region = {};
    if (view && VirtualQuery(view, &region, sizeof(region)) == sizeof(region)) {
      size = region.RegionSize;
    }
  }
  ~RequestSection() {
    if (view) UnmapViewOfFile(view);
    if (section) CloseHandle(section);
  }
  RequestSection(const RequestSection&) = delete;
  RequestSection& operator=(const RequestSection&) = delete;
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
};

PipelineTarget TargetInSection(void* context, FittedSize size) {
  const auto* memory = static_cast<const PixelMemory*>(context);
  const uint64_t needed = 4ull * static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height);
  if (!memory->pixels || needed > memory->bytes) return {nullptr, nullptr};
  if (needed <= kKeptDrawingBytes) {
    if (uint8_t* drawing = ReserveRenderBuffer(*memory->drawing, static_cast<size_t>(needed))) {
      return {drawing, memory->pixels};
    }
  }
  return {memory->pixels, memory->pixels};
}

struct KeptParse {
  KeptDocument document;
  uint64_t documentId = 0;
  RenderBuffer drawing{nullptr, 0};
};

PipelineResult Render(RendererControl& control, KeptParse& kept) {
  if (control.documentId != kept.documentId) {
    kept.document = KeptDocument();
    kept.documentId = control.documentId;
  }
  const RequestSection bytes(control.bytesSection, FILE_MAP_READ);
  const RequestSection pixels(control.pixelSection, FILE_MAP_READ | FILE_MAP_WRITE);
  if (!bytes.view || bytes.size < control.bytesLength || !pixels.view) {
    PipelineResult unmapped = {};
    unmapped.status = PipelineStatus::kNoMemory;
    return unmapped;
  }
  const char* data = static_cast<const char*>(bytes.view);
  const size_t length = static_cast<size_t>(control.bytesLength);
  ActOutTestFault(data, length);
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
      &kept.document,
  };
  PixelMemory memory = {static_cast<uint8_t*>(pixels.view),
                        std::min<uint64_t>(control.pixelBytes, pixels.size), &kept.drawing};
  return RunPipeline(request, TargetInSection, &memory);
}

void Answer(RendererControl& control, KeptParse& kept) {
  PipelineResult result = {};
  result.status = PipelineStatus::kDrawn;
  if (control.command == static_cast<int32_t>(RendererCommand::kDropDocument)) {
    kept.document = KeptDocument();
    kept.documentId = 0;
  } else {
    result = Render(control, kept);
  }
  control.status = static_cast<int32_t>(result.status);
  control.width = result.size.width;
  control.height = result.size.height;
}

// Whatever goes wrong, the process ends at once and the client sees it end:
// no debugger is started, no dialog waits (the job's own setting to that
// end is not honoured everywhere).
LONG WINAPI EndOnUnhandledException(EXCEPTION_POINTERS* exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

DWORD WINAPI PublishMemory(void* context) {
  auto* control = static_cast<RendererControl*>(context);
  for (;;) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
      const uint64_t kilobytes = counters.PagefileUsage / 1024;
      control->privateKilobytes = static_cast<uint32_t>(std::min<uint64_t>(kilobytes, UINT32_MAX));
    }
    Sleep(5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(EndOnUnhandledException);
  if (argc != 4) return 2;
  const HANDLE controlSection = HandleArgument(argv[1]);
  const HANDLE request = HandleArgument(argv[2]);
  const HANDLE done = HandleArgument(argv[3]);
  auto* control = static_cast<RendererControl*>(
      MapViewOfFile(controlSection, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(RendererControl)));
  if (!control) return 3;
  const HANDLE publisher = CreateThread(nullptr, 64 * 1024, PublishMemory, control,
                                        STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!publisher) return 4;
  CloseHandle(publisher);
  KeptParse kept;
  while (WaitForSingleObject(request, INFINITE) == WAIT_OBJECT_0) {
    Answer(*control, kept);
    control->answeredNumber = control->requestNumber;
    SetEvent(done);
  }
  return 5;
}
