// End-to-end timings of the built plug-in against lunasvg alone, in one
// process, so that our overhead is a ratio measured under the same load.
//
// Our side goes only through the real exports of the DLL, as the host calls
// them: ListGetPreviewBitmapW for a thumbnail box (256 x 256) and a view's
// box (1920 x 1920), and for zoom a viewer made by
// ListLoadW inside a top-level window of ours whose client area is
// 1920 x 1080, driven by WM_MOUSEWHEEL notches with the paint and the
// message queue run to the end in every timed step. The lunasvg side parses
// the bytes already in memory and renders at the size our side fits (the
// same fitting and zoom arithmetic), so it is the floor we are measured
// against: parse + render, nothing else. The platform's share is timed on
// its own: the file read and the DIB section of the fitted size. Each file's
// export result is also compared, pixel for pixel, with lunasvg's bitmap
// un-premultiplied by the library and composited onto white by the exact
// formula.
//
//   plugin_bench times  <dll> <corpus folder> <samples.tsv> [repetitions]
//   plugin_bench memory <dll> <file.svg> <samples.tsv> ours|lunasvg
//
// Samples are appended as tab-separated lines:
//   phase  file  side  step  milliseconds  width  height
// Phases "thumbnail" and "view" have sides ours, lunasvg, floor (the
// Windows calls alone) and written (the same with the DIB written once);
// phase "identical" has the value 1 or 0 per file and
// box (side thumbnail or view).
// "memory" runs one 8192 x 8192 render in a fresh process and records the
// growth of the peak working set in bytes in place of milliseconds.
#include <windows.h>
#include <psapi.h>

#include <lunasvg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/lister_interface.h"
#include "raster/fit.h"

namespace {


struct Exports {
  ListGetPreviewBitmapWFunction* previewBitmap;
  ListLoadWFunction* load;
  ListCloseWindowFunction* closeWindow;
};

struct Box {
  const char* phase;
  int side;
};
constexpr Box kBoxes[] = {{"thumbnail", 256}, {"view", 1920}};
constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;
constexpr int kZoomNotches = 5;  // in, then the same number out
constexpr size_t kZoomFiles = 20;
constexpr int kHostContentBytes = 8192;  // the file's first bytes, as a host hands them over

std::wstring Widen(const char* text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
  if (length > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(length > 0 ? length - 1 : 0, '\0');
  if (length > 1) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &text[0], length, nullptr, nullptr);
  return text;
}

std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  const DWORD size = GetFileSize(file, nullptr);
  DWORD read = 0;
  if (size != INVALID_FILE_SIZE && size > 0) {
    bytes.resize(size);
    if (!ReadFile(file, &bytes[0], size, &read, nullptr)) read = 0;
    bytes.resize(read);
  }
  CloseHandle(file);
  return bytes;
}

void CollectSvgFiles(const std::wstring& folder, std::vector<std::wstring>& files) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CollectSvgFiles(path, files);
    } else if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".svg") == 0) {
      files.push_back(path);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

double NowMilliseconds() {
  static LARGE_INTEGER frequency;
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Sample {
  const char* phase;
  std::string file;
  const char* side;
  int step;
  double value;
  int width, height;
};

void Append(FILE* out, const Sample& s) {
  std::fprintf(out, "%s\t%s\t%s\t%d\t%.4f\t%d\t%d\n", s.phase, s.file.c_str(), s.side, s.step,
               s.value, s.width, s.height);
}

// The size our pipeline fits the document to, or 0 x 0 when lunasvg has no
// document of positive size for these bytes.
FittedSize FittedFor(const std::string& bytes, int boxWidth, int boxHeight) {
  std::unique_ptr<lunasvg::Document> document =
      lunasvg::Document::loadFromData(bytes.data(), bytes.size());
  if (!document || !(document->width() > 0) || !(document->height() > 0)) return {0, 0};
  return FitIntoBox(document->width(), document->height(), boxWidth, boxHeight);
}

// lunasvg alone: parse, render, release.
double TimeLunasvg(const std::string& bytes, FittedSize size) {
  const double start = NowMilliseconds();
  {
    std::unique_ptr<lunasvg::Document> document =
        lunasvg::Document::loadFromData(bytes.data(), bytes.size());
    lunasvg::Bitmap bitmap = document->renderToBitmap(size.width, size.height);
  }
  return NowMilliseconds() - start;
}

// The platform's unavoidable part, without lunasvg: the file opened, sized,
// read and closed, and a DIB section of the fitted size made on the screen
// DC and freed; with written, each byte of the DIB is also written once (its
// pages are faulted in, which every render must do). Under Wine each call is
// a request to another process (the wineserver), which is why they are
// measured on their own.
double TimePlatformCalls(const std::wstring& path, FittedSize size, bool written) {
  const double start = NowMilliseconds();
  std::string bytes = ReadBytes(path);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.width;
  info.bmiHeader.biHeight = -size.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  void* pixels = nullptr;
  HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (written && pixels) {
    std::memset(pixels, 0xFF, static_cast<size_t>((size.width * 3 + 3) & ~3) * size.height);
  }
  if (section) DeleteObject(section);
  return NowMilliseconds() - start;
}

double TimeExport(const Exports& exports, const std::wstring& path, int side,
                  std::string& content) {
  const double start = NowMilliseconds();
  HBITMAP bitmap = exports.previewBitmap(path.c_str(), side, side, &content[0],
                                         static_cast<int>(content.size()));
  const double elapsed = NowMilliseconds() - start;
  if (bitmap) DeleteObject(bitmap);
  return elapsed;
}

// The export's bitmap against lunasvg's, un-premultiplied by the library
// (convertToRGBA) and composited onto white: (A * C + 255 * (255 - A)) / 255.
bool IdenticalToLunasvg(const Exports& exports, const std::wstring& path,
                        const std::string& bytes, int side, FittedSize size,
                        std::string& content) {
  HBITMAP bitmap = exports.previewBitmap(path.c_str(), side, side, &content[0],
                                         static_cast<int>(content.size()));
  if (!bitmap) return false;
  DIBSECTION dib = {};
  bool same = GetObjectW(bitmap, sizeof dib, &dib) == sizeof dib &&
              dib.dsBm.bmWidth == size.width && dib.dsBm.bmHeight == size.height &&
              dib.dsBm.bmBits;
  std::unique_ptr<lunasvg::Document> document =
      lunasvg::Document::loadFromData(bytes.data(), bytes.size());
  lunasvg::Bitmap straight = document->renderToBitmap(size.width, size.height);
  straight.convertToRGBA();
  for (int y = 0; same && y < size.height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(dib.dsBm.bmBits) + y * dib.dsBm.bmWidthBytes;
    const uint8_t* source = straight.data() + y * straight.stride();
    for (int x = 0; same && x < size.width; ++x) {
      const uint32_t a = source[4 * x + 3], k = 255 * (255 - a);
      same = row[3 * x] == (a * source[4 * x + 2] + k) / 255 &&
             row[3 * x + 1] == (a * source[4 * x + 1] + k) / 255 &&
             row[3 * x + 2] == (a * source[4 * x] + k) / 255;
    }
  }
  DeleteObject(bitmap);
  return same;
}

struct FileTimes {
  std::wstring path;
  std::string bytes;
  double ourMedian;  // at the view's box
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Per file, for each box in turn: ours, lunasvg and the platform's part,
// interleaved repetition by repetition; then the pixel comparison.
std::vector<FileTimes> RunBoxes(const Exports& exports, const std::vector<std::wstring>& files,
                                int repetitions, FILE* out) {
  std::vector<FileTimes> rendered;
  for (const std::wstring& path : files) {
    std::string bytes = ReadBytes(path);
    std::string content = bytes.substr(0, kHostContentBytes);
    const std::string name = Narrow(path);
    std::vector<double> ours;
    for (const Box& box : kBoxes) {
      const FittedSize size = FittedFor(bytes, box.side, box.side);
      if (size.width < 1 || size.height < 1) break;  // nothing to render on either side
      ours.clear();
      for (int r = 0; r < repetitions && exports.previewBitmap; ++r) {
        ours.push_back(TimeExport(exports, path, box.side, content));
        Append(out, {box.phase, name, "ours", r, ours.back(), size.width, size.height});
        Append(out, {box.phase, name, "lunasvg", r, TimeLunasvg(bytes, size), size.width,
                     size.height});
        Append(out, {box.phase, name, "floor", r, TimePlatformCalls(path, size, false),
                     size.width, size.height});
        Append(out, {box.phase, name, "written", r, TimePlatformCalls(path, size, true),
                     size.width, size.height});
      }
      if (exports.previewBitmap) {
        const bool same = IdenticalToLunasvg(exports, path, bytes, box.side, size, content);
        Append(out, {"identical", name, box.phase, 0, same ? 1.0 : 0.0, size.width, size.height});
      }
    }
    if (!ours.empty()) rendered.push_back({path, std::move(bytes), Median(ours)});
  }
  return rendered;
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETMINMAXINFO) {
    // Let the client area be larger than the virtual screen.
    MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lParam);
    limits->ptMaxTrackSize.x = limits->ptMaxSize.x = 4 * kClientWidth;
    limits->ptMaxTrackSize.y = limits->ptMaxSize.y = 4 * kClientHeight;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateHostWindow() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = HostWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"plugin_bench_host";
  RegisterClassW(&windowClass);
  RECT frame = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowW(L"plugin_bench_host", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                              0, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                              nullptr, windowClass.hInstance, nullptr);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOMOVE);
  return window;
}

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// One wheel notch over the middle of the viewer, painted and settled.
double TimeNotch(HWND viewer, int delta) {
  RECT client;
  GetClientRect(viewer, &client);
  POINT centre = {client.right / 2, client.bottom / 2};
  ClientToScreen(viewer, &centre);
  const double start = NowMilliseconds();
  SendMessageW(viewer, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
               MAKELPARAM(centre.x, centre.y));
  UpdateWindow(viewer);
  PumpMessages();
  return NowMilliseconds() - start;
}

void RunZoom(const Exports& exports, HWND host, const FileTimes& file, FILE* out) {
  const std::string name = Narrow(file.path);
  HWND viewer = exports.load(host, file.path.c_str(), 0);
  if (!viewer) return;
  UpdateWindow(viewer);
  PumpMessages();
  RECT client;
  GetClientRect(viewer, &client);
  float zoom = 1.0f;
  for (int step = 0; step < 2 * kZoomNotches; ++step) {
    const bool zoomIn = step < kZoomNotches;
    zoom = std::min(8.0f, std::max(0.1f, zoomIn ? zoom * 1.1f : zoom * (1.0f / 1.1f)));
    const FittedSize size = FittedFor(
        file.bytes, static_cast<int>(static_cast<float>(client.right) * zoom + 0.5f),
        static_cast<int>(static_cast<float>(client.bottom) * zoom + 0.5f));
    Append(out, {"zoom", name, "ours", step, TimeNotch(viewer, zoomIn ? 120 : -120), size.width,
                 size.height});
    Append(out, {"zoom", name, "lunasvg", step, TimeLunasvg(file.bytes, size), size.width,
                 size.height});
  }
  exports.closeWindow(viewer);
  PumpMessages();
}

// GetProcAddress's generic pointer, through void* to the export's own type.
template <typename Function>
Function Bind(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

Exports BindExports(const std::wstring& dll) {
  HMODULE module = LoadLibraryW(dll.c_str());
  Exports exports = {};
  if (!module) {
    std::fprintf(stderr, "cannot load %s\n", Narrow(dll).c_str());
    return exports;
  }
  exports.previewBitmap = Bind<ListGetPreviewBitmapWFunction*>(module, "ListGetPreviewBitmapW");
  exports.load = Bind<ListLoadWFunction*>(module, "ListLoadW");
  exports.closeWindow = Bind<ListCloseWindowFunction*>(module, "ListCloseWindow");
  if (!exports.previewBitmap) std::fprintf(stderr, "no export ListGetPreviewBitmapW\n");
  if (!exports.load || !exports.closeWindow) std::fprintf(stderr, "no export ListLoadW/ListCloseWindow\n");
  return exports;
}

int RunTimes(const Exports& exports, const std::wstring& corpus, FILE* out, int repetitions) {
  std::vector<std::wstring> files;
  CollectSvgFiles(corpus, files);
  std::sort(files.begin(), files.end());
  std::vector<FileTimes> rendered = RunBoxes(exports, files, repetitions, out);
  std::fprintf(stderr, "%zu of %zu files rendered\n", rendered.size(), files.size());
  if (!exports.load || !exports.closeWindow || !exports.previewBitmap) return 0;

  std::sort(rendered.begin(), rendered.end(),
            [](const FileTimes& a, const FileTimes& b) { return a.ourMedian > b.ourMedian; });
  rendered.resize(std::min(rendered.size(), kZoomFiles));
  HWND host = CreateHostWindow();
  RECT client;
  GetClientRect(host, &client);
  std::fprintf(stderr, "host client area %ld x %ld\n", client.right, client.bottom);
  for (const FileTimes& file : rendered) RunZoom(exports, host, file, out);
  return 0;
}

size_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakWorkingSetSize;
}

int RunMemory(const Exports& exports, const std::wstring& file, FILE* out, bool ours) {
  const std::string bytes = ReadBytes(file);
  std::string content = bytes.substr(0, kHostContentBytes);
  const FittedSize size = FittedFor(bytes, kMaxRasterSide, kMaxRasterSide);
  const size_t before = PeakWorkingSet();
  if (ours) {
    if (!exports.previewBitmap) return 1;
    HBITMAP bitmap = exports.previewBitmap(file.c_str(), kMaxRasterSide, kMaxRasterSide,
                                           &content[0], static_cast<int>(content.size()));
    if (!bitmap) return 1;
    DeleteObject(bitmap);
  } else {
    TimeLunasvg(bytes, size);
  }
  const size_t after = PeakWorkingSet();
  Append(out, {"memory", Narrow(file), ours ? "ours" : "lunasvg", 0,
               static_cast<double>(after - before), size.width, size.height});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: plugin_bench times|memory <dll> <corpus|file> <samples.tsv> ...\n");
    return 2;
  }
  const std::string mode = argv[1];
  FILE* out = _wfopen(Widen(argv[4]).c_str(), L"a");
  if (!out) return 2;
  const Exports exports = BindExports(Widen(argv[2]));
  int status = 2;
  if (mode == "times") {
    status = RunTimes(exports, Widen(argv[3]), out, argc > 5 ? std::max(1, std::atoi(argv[5])) : 3);
  } else if (mode == "memory" && argc > 5) {
    status = RunMemory(exports, Widen(argv[3]), out, std::string(argv[5]) == "ours");
  }
  std::fclose(out);
  return status;
}
