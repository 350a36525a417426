// What the Windows calls a render through the renderer process makes cost
// on this platform, each on its own, so that the renderer's overhead over an
// in-process render (docs/performance.md) can be taken apart: the events of
// one request and its answer between two processes (and the same through
// counters both sides spin on, as the renderer's handoff does while the
// other side is quick), a pixel section made,
// handed into the other process, mapped and faulted in, the DIB section on
// it, against the private memory and plain DIB section of an in-process
// render; the screen's device context, which a DIB section does not need;
// and the thread every document's requests start.
//
//   platform_costs                 prints one line per figure: name, microseconds
//   platform_costs REQ DONE        (the child: answers every request event)
//   platform_costs SECTION         (the child: answers every request counter
//                                  in the shared section, spinning)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kRepetitions = 300;
constexpr size_t kThumbnailBytes = 4 * 256 * 256;  // the library's pixels of a 256 x 256 box
constexpr size_t kViewBytes = size_t(16) << 20;    // about those of a 1920 x 1920 view

double NowMicroseconds() {
  static LARGE_INTEGER frequency;
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1e6 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The average time of one run of step over repetitions.
template <typename Step>
void Report(const char* name, int repetitions, Step step) {
  const double start = NowMicroseconds();
  for (int i = 0; i < repetitions; ++i) step();
  std::printf("%s\t%.1f\n", name, (NowMicroseconds() - start) / repetitions);
}

HANDLE HandleArgument(const char* text) {
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(text, nullptr, 10)));
}

int Answer(HANDLE request, HANDLE done) {
  while (WaitForSingleObject(request, INFINITE) == WAIT_OBJECT_0) SetEvent(done);
  return 0;
}

// Two counters in a shared section, as the renderer's handoff keeps them.
struct Counters {
  volatile uint32_t request;
  volatile uint32_t answer;
};

int AnswerCounters(HANDLE section) {
  auto* counters = static_cast<Counters*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
  if (!counters) return 1;
  for (uint32_t seen = 0;;) {
    const uint32_t now = __atomic_load_n(&counters->request, __ATOMIC_SEQ_CST);
    if (now == seen) {
      YieldProcessor();
      continue;
    }
    seen = now;
    __atomic_store_n(&counters->answer, now, __ATOMIC_SEQ_CST);
  }
}

PROCESS_INFORMATION StartChild(const std::wstring& arguments) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &child)) {
    return {};
  }
  return child;
}

void EndChild(PROCESS_INFORMATION& child) {
  TerminateProcess(child.hProcess, 0);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
}

// The same request and answer through counters that both sides spin on.
void ReportSpinningHandoff() {
  SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
  HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0,
                                      sizeof(Counters), nullptr);
  auto* counters = static_cast<Counters*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
  PROCESS_INFORMATION child = StartChild(std::to_wstring(reinterpret_cast<uintptr_t>(section)));
  if (counters && child.hProcess) {
    uint32_t number = 0;
    const auto roundTrip = [&] {
      __atomic_store_n(&counters->request, ++number, __ATOMIC_SEQ_CST);
      while (__atomic_load_n(&counters->answer, __ATOMIC_SEQ_CST) != number) YieldProcessor();
    };
    roundTrip();  // once the child runs
    Report("request and answer between two processes, both spinning", kRepetitions, roundTrip);
  }
  if (child.hProcess) EndChild(child);
  if (counters) UnmapViewOfFile(counters);
  CloseHandle(section);
}

HANDLE PixelSection(size_t bytes) {
  return CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                            static_cast<DWORD>(bytes), nullptr);
}

// A fresh section mapped and every byte written, as the renderer writes a
// result; against fresh private memory, as an in-process render draws.
void TouchSection(size_t bytes) {
  HANDLE section = PixelSection(bytes);
  void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0);
  if (view) std::memset(view, 1, bytes);
  if (view) UnmapViewOfFile(view);
  CloseHandle(section);
}

void TouchPrivate(size_t bytes) {
  void* memory = VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (memory) std::memset(memory, 1, bytes);
  if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}

void DibSection(HANDLE section) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 256;
  info.bmiHeader.biHeight = -256;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, section, 0);
  if (bitmap) DeleteObject(bitmap);
}

DWORD WINAPI Nothing(void*) { return 0; }

int Measure() {
  SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
  HANDLE request = CreateEventW(&inherited, FALSE, FALSE, nullptr);
  HANDLE done = CreateEventW(&inherited, FALSE, FALSE, nullptr);
  PROCESS_INFORMATION child = StartChild(std::to_wstring(reinterpret_cast<uintptr_t>(request)) +
                                         L" " + std::to_wstring(reinterpret_cast<uintptr_t>(done)));
  if (!child.hProcess) return 1;
  HANDLE section = PixelSection(kThumbnailBytes);
  const auto roundTrip = [&] {
    SetEvent(request);
    WaitForSingleObject(done, INFINITE);
  };
  roundTrip();  // once the child runs
  Report("request and answer between two processes", kRepetitions, roundTrip);
  ReportSpinningHandoff();
  Report("pixel section made and closed", kRepetitions, [&] { CloseHandle(PixelSection(kThumbnailBytes)); });
  Report("handle into the other process and closed there", kRepetitions, [&] {
    HANDLE remote = nullptr;
    DuplicateHandle(GetCurrentProcess(), section, child.hProcess, &remote, FILE_MAP_READ, FALSE, 0);
    DuplicateHandle(child.hProcess, remote, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
  });
  Report("section view mapped and unmapped", kRepetitions, [&] {
    UnmapViewOfFile(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
  });
  Report("256 x 256 pixels: fresh section written", 100, [] { TouchSection(kThumbnailBytes); });
  Report("256 x 256 pixels: fresh private memory written", 100, [] { TouchPrivate(kThumbnailBytes); });
  Report("16 MB: fresh section written", 20, [] { TouchSection(kViewBytes); });
  Report("16 MB: fresh private memory written", 20, [] { TouchPrivate(kViewBytes); });
  Report("DIB section on a section", kRepetitions, [&] { DibSection(section); });
  Report("DIB section of its own", kRepetitions, [] { DibSection(nullptr); });
  Report("the screen's device context got and released", kRepetitions,
         [] { ReleaseDC(nullptr, GetDC(nullptr)); });
  Report("thread started and ended", kRepetitions, [] {
    HANDLE thread = CreateThread(nullptr, 1 << 20, Nothing, nullptr,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  });
  CloseHandle(section);
  EndChild(child);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) return Answer(HandleArgument(argv[1]), HandleArgument(argv[2]));
  if (argc == 2) return AnswerCounters(HandleArgument(argv[1]));
  return Measure();
}
