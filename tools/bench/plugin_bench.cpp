// End-to-end timings of the built plug-in against lunasvg alone, in one
// process, so that our overhead is a ratio measured under the same load.
//
// Our side goes only through the real exports of the DLL, as the host calls
// them: ListGetPreviewBitmapW for a thumbnail box (256 x 256) and a view's
// box (1920 x 1920), and ListLoadW for a viewer inside a top-level window of
// ours whose client area is 1920 x 1080. The plug-in draws only in its
// renderer program, never in the calling process, so it is held against
// what drawing here would cost at the least. The lunasvg side parses the
// bytes already in memory and renders at the size our side fits (the same
// fitting and zoom arithmetic): parse + render, nothing else. The
// platform's share is timed on its own: the file read and the DIB section
// of the fitted size, with its bytes written once. Each file's export
// result is also compared, pixel for pixel, with lunasvg's own drawing
// placed as the pipeline places it, un-premultiplied by the library and
// composited onto white by the exact formula.
//
//   plugin_bench times  <dll> <corpus folder> <samples.tsv> [repetitions]
//   plugin_bench folder <dll> <corpus folder> <samples.tsv> [files] [rounds]
//   plugin_bench start  <dll> ours <samples.tsv>
//   plugin_bench memory <dll> <file.svg> <samples.tsv> ours|lunasvg
//   plugin_bench renderer_memory <dll> <typical.svg> <samples.tsv> <large.svg>
//
// Samples are appended as tab-separated lines:
//   phase  file  side  step  milliseconds  width  height
// Phases "thumbnail" and "view" have sides ours, lunasvg, floor (the Windows
// calls alone) and written (the same with the DIB written once); phase
// "identical" has the value 1 or 0 per file and box (side thumbnail or
// view), and "no_bitmap" marks a box where ours drew nothing. "warm" times
// later thumbnails of a tiny drawing (sides ours, lunasvg and written).
// "folder" times a folder of small files as thumbnails, whole, from one host
// thread and from four (step: the threads): side ours through the DLL, side
// inprocess lunasvg and the written floor in this process. The viewer's
// phases, over the files slowest at the view's box and a generated plot:
// "open" (sides returned: ListLoadW's return, drawn: the first picture
// painted, lunasvg), "wheel" (SendMessageW's return for one notch) and
// "sharp" (until that notch's picture is painted; sides ours and lunasvg).
// "start" times the first thumbnail of a tiny drawing in a fresh process
// ("renderers" counts the renderer processes after it). "memory" runs one
// 8192 x 8192 render in a fresh process and records the growth of the peak
// working set in bytes in place of milliseconds; "renderer_memory" records
// a renderer's committed bytes and working set (sides idle, typical, large,
// each also "... working set").
#include <windows.h>
#include <psapi.h>

#include <lunasvg.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin/lister_interface.h"
#include "raster/fit.h"
#include "tests/common/placed_drawing.h"
#include "tests/common/window_capture.h"
#include "tests/renderer/renderer_processes.h"
#include "tests/windows/temp_folder.h"

namespace {

struct Exports {
  HMODULE module;
  ListGetPreviewBitmapWFunction* previewBitmap;
  ListLoadWFunction* load;
  ListCloseWindowFunction* closeWindow;
  ListSetDefaultParamsFunction* setDefaultParams;
};

// The host's ListDefaultParamStruct: only the settings file is read.
struct DefaultParams {
  int size;
  DWORD versionLow;
  DWORD versionHigh;
  char iniFile[MAX_PATH];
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
constexpr int kWarmRequests = 20;
constexpr int kPlotDots = 160000;
// Long enough that a slow render is timed to its end, not cut at the host's
// thumbnail deadline.
constexpr const char* kSettings = "[dorpane]\r\nthumbnail_deadline=600000\r\n";
constexpr const char* kTinyDrawing =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
    "<rect width='16' height='16' fill='#0000ff'/></svg>";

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

// lunasvg's render alone from a document parsed once: what a render costs
// when the parse is kept, as the viewer keeps it.
double TimeLunasvgRender(const lunasvg::Document& document, FittedSize size) {
  const double start = NowMilliseconds();
  { lunasvg::Bitmap bitmap = document.renderToBitmap(size.width, size.height); }
  return NowMilliseconds() - start;
}

// The platform's unavoidable part, without lunasvg: the file opened, sized,
// read and closed, and a DIB section of the fitted size made and freed (on
// no device context: a DIB section needs none, and the screen's costs
// hundreds of microseconds under Wine); with written, each byte of the DIB
// is also written once (its pages are faulted in, which every render must
// do). Under Wine each call is a request to another process (the
// wineserver), which is why they are measured on their own.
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
  void* pixels = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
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

// An export's bitmap as its rows (top-down BGR), or none.
struct Rows {
  int width = 0, height = 0, stride = 0;
  std::vector<uint8_t> bytes;
};

Rows ExportRows(const Exports& exports, const std::wstring& path, int side, std::string& content) {
  Rows rows;
  HBITMAP bitmap = exports.previewBitmap(path.c_str(), side, side, &content[0],
                                         static_cast<int>(content.size()));
  if (!bitmap) return rows;
  DIBSECTION dib = {};
  if (GetObjectW(bitmap, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits) {
    rows.width = dib.dsBm.bmWidth;
    rows.height = dib.dsBm.bmHeight;
    rows.stride = dib.dsBm.bmWidthBytes;
    const uint8_t* bits = static_cast<const uint8_t*>(dib.dsBm.bmBits);
    rows.bytes.assign(bits, bits + static_cast<size_t>(rows.stride) * rows.height);
  }
  DeleteObject(bitmap);
  return rows;
}

// The rows against lunasvg's bitmap, placed as the pipeline places it,
// un-premultiplied by the library (convertToRGBA) and composited onto white:
// (A * C + 255 * (255 - A)) / 255.
bool IdenticalToLunasvg(const Rows& rows, const std::string& bytes, FittedSize size) {
  bool same = !rows.bytes.empty() && rows.width == size.width && rows.height == size.height;
  if (!same) return false;
  std::unique_ptr<lunasvg::Document> document =
      lunasvg::Document::loadFromData(bytes.data(), bytes.size());
  lunasvg::Bitmap straight = PlacedDrawing(*document, size.width, size.height);
  straight.convertToRGBA();
  for (int y = 0; same && y < size.height; ++y) {
    const uint8_t* row = rows.bytes.data() + static_cast<size_t>(y) * rows.stride;
    const uint8_t* source = straight.data() + y * straight.stride();
    for (int x = 0; same && x < size.width; ++x) {
      const uint32_t a = source[4 * x + 3], k = 255 * (255 - a);
      same = row[3 * x] == (a * source[4 * x + 2] + k) / 255 &&
             row[3 * x + 1] == (a * source[4 * x + 1] + k) / 255 &&
             row[3 * x + 2] == (a * source[4 * x] + k) / 255;
    }
  }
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

void ComparePixels(const Exports& exports, const std::wstring& path, const std::string& bytes,
                   const Box& box, FittedSize size, std::string& content, FILE* out) {
  const std::string name = Narrow(path);
  const Rows ours = ExportRows(exports, path, box.side, content);
  // A drawing whose budget is spent at this size has no pixels to compare.
  if (ours.bytes.empty()) {
    Append(out, {"no_bitmap", name, box.phase, 0, 1.0, size.width, size.height});
    return;
  }
  Append(out, {"identical", name, box.phase, 0, IdenticalToLunasvg(ours, bytes, size) ? 1.0 : 0.0,
               size.width, size.height});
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
      for (int r = 0; r < repetitions; ++r) {
        ours.push_back(TimeExport(exports, path, box.side, content));
        Append(out, {box.phase, name, "ours", r, ours.back(), size.width, size.height});
        Append(out, {box.phase, name, "lunasvg", r, TimeLunasvg(bytes, size), size.width,
                     size.height});
        Append(out, {box.phase, name, "floor", r, TimePlatformCalls(path, size, false),
                     size.width, size.height});
        Append(out, {box.phase, name, "written", r, TimePlatformCalls(path, size, true),
                     size.width, size.height});
      }
      ComparePixels(exports, path, bytes, box, size, content, out);
    }
    if (!ours.empty()) rendered.push_back({path, std::move(bytes), Median(ours)});
  }
  return rendered;
}

// Later thumbnails of a tiny drawing: ours goes to a renderer it keeps; the
// same drawing by lunasvg and the written floor here, for what is left of a
// request when the drawing costs nothing.
void RunWarmStarts(const Exports& exports, const std::wstring& tiny, FILE* out) {
  std::string content = ReadBytes(tiny);
  const FittedSize size = FittedFor(content, 256, 256);
  for (int r = 0; r < kWarmRequests; ++r) {
    Append(out, {"warm", Narrow(tiny), "ours", r, TimeExport(exports, tiny, 256, content), 16, 16});
    Append(out, {"warm", Narrow(tiny), "lunasvg", r, TimeLunasvg(content, size), 16, 16});
    Append(out, {"warm", Narrow(tiny), "written", r, TimePlatformCalls(tiny, size, true), 16, 16});
  }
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

// Until the viewer's picture for its current view is painted: the viewer
// shows the app-starting pointer while it renders in the background.
void WaitUntilPainted(HWND viewer) {
  WaitUntilDrawn(viewer);
  UpdateWindow(viewer);
}

// One wheel notch over the middle of the viewer: the time until the message
// returns, and until its sharp picture is painted.
void TimeNotch(HWND viewer, int delta, double& returned, double& sharp) {
  RECT client;
  GetClientRect(viewer, &client);
  POINT centre = {client.right / 2, client.bottom / 2};
  ClientToScreen(viewer, &centre);
  const double start = NowMilliseconds();
  SendMessageW(viewer, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
               MAKELPARAM(centre.x, centre.y));
  returned = NowMilliseconds() - start;
  WaitUntilPainted(viewer);
  sharp = NowMilliseconds() - start;
  PumpMessages();
}

// ListLoadW's return and the first picture painted, against lunasvg at the
// fitted size; the viewer, or null when it could not open the file.
HWND OpenViewer(const Exports& exports, HWND host, const FileTimes& file, FILE* out) {
  const std::string name = Narrow(file.path);
  const double start = NowMilliseconds();
  HWND viewer = exports.load(host, file.path.c_str(), 0);
  const double returned = NowMilliseconds() - start;
  if (!viewer) return nullptr;
  WaitUntilPainted(viewer);
  const double drawn = NowMilliseconds() - start;
  PumpMessages();
  RECT client;
  GetClientRect(viewer, &client);
  const FittedSize size = FittedFor(file.bytes, client.right, client.bottom);
  Append(out, {"open", name, "returned", 0, returned, size.width, size.height});
  Append(out, {"open", name, "drawn", 0, drawn, size.width, size.height});
  Append(out, {"open", name, "lunasvg", 0, TimeLunasvg(file.bytes, size), size.width, size.height});
  return viewer;
}

void RunViewer(const Exports& exports, HWND host, const FileTimes& file, FILE* out) {
  const std::string name = Narrow(file.path);
  HWND viewer = OpenViewer(exports, host, file, out);
  if (!viewer) return;
  RECT client;
  GetClientRect(viewer, &client);
  const std::unique_ptr<lunasvg::Document> parsed =
      lunasvg::Document::loadFromData(file.bytes.data(), file.bytes.size());
  float zoom = 1.0f;
  for (int step = 0; step < 2 * kZoomNotches; ++step) {
    const bool zoomIn = step < kZoomNotches;
    zoom = std::min(8.0f, std::max(0.1f, zoomIn ? zoom * 1.1f : zoom * (1.0f / 1.1f)));
    const FittedSize size = FittedFor(
        file.bytes, static_cast<int>(static_cast<float>(client.right) * zoom + 0.5f),
        static_cast<int>(static_cast<float>(client.bottom) * zoom + 0.5f));
    double returned = 0, sharp = 0;
    TimeNotch(viewer, zoomIn ? 120 : -120, returned, sharp);
    Append(out, {"wheel", name, "ours", step, returned, size.width, size.height});
    Append(out, {"sharp", name, "ours", step, sharp, size.width, size.height});
    Append(out, {"sharp", name, "lunasvg", step, TimeLunasvg(file.bytes, size), size.width,
                 size.height});
    if (parsed) {
      Append(out, {"sharp", name, "render", step, TimeLunasvgRender(*parsed, size), size.width,
                   size.height});
    }
  }
  exports.closeWindow(viewer);
  PumpMessages();
}

// A scatter plot of the size a data export reaches: dots at pseudo-random
// places (a fixed sequence, so every run draws the same file).
std::string PlotDrawing() {
  std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000' viewBox='0 0 1000 1000'>\n";
  uint32_t seed = 12345;
  char dot[64];
  for (int i = 0; i < kPlotDots; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const uint32_t x = (seed >> 8) % 1000;
    seed = seed * 1664525u + 1013904223u;
    const uint32_t y = (seed >> 8) % 1000;
    std::snprintf(dot, sizeof dot, "<circle cx='%u' cy='%u' r='2' fill='#%03x'/>\n", x, y,
                  (seed >> 4) & 0xFFF);
    svg += dot;
  }
  return svg + "</svg>\n";
}

// GetProcAddress's generic pointer, through void* to the export's own type.
template <typename Function>
Function Bind(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Loads the DLL and hands it a settings file of ours in folder.
Exports BindExports(const std::wstring& dll, const TempFolder& folder) {
  HMODULE module = LoadLibraryW(dll.c_str());
  Exports exports = {};
  if (!module) {
    std::fprintf(stderr, "cannot load %s\n", Narrow(dll).c_str());
    return exports;
  }
  exports.module = module;
  exports.previewBitmap = Bind<ListGetPreviewBitmapWFunction*>(module, "ListGetPreviewBitmapW");
  exports.load = Bind<ListLoadWFunction*>(module, "ListLoadW");
  exports.closeWindow = Bind<ListCloseWindowFunction*>(module, "ListCloseWindow");
  exports.setDefaultParams = Bind<ListSetDefaultParamsFunction*>(module, "ListSetDefaultParams");
  if (!exports.previewBitmap) std::fprintf(stderr, "no export ListGetPreviewBitmapW\n");
  if (!exports.load || !exports.closeWindow) std::fprintf(stderr, "no export ListLoadW/ListCloseWindow\n");
  if (exports.setDefaultParams) {
    const std::string ini = Narrow(folder.Write(L"settings.ini", kSettings));
    DefaultParams params = {static_cast<int>(sizeof(DefaultParams)), 12, 2, {}};
    ini.copy(params.iniFile, MAX_PATH - 1);
    exports.setDefaultParams(&params);
  }
  return exports;
}

std::vector<FileTimes> SlowestWithPlot(std::vector<FileTimes> rendered, const TempFolder& folder,
                                       FILE* out) {
  std::sort(rendered.begin(), rendered.end(),
            [](const FileTimes& a, const FileTimes& b) { return a.ourMedian > b.ourMedian; });
  rendered.resize(std::min(rendered.size(), kZoomFiles));
  std::string plot = PlotDrawing();
  const std::wstring path = folder.Write(L"plot.svg", plot);
  Append(out, {"plot", Narrow(path), "bytes", 0, static_cast<double>(plot.size()), 0, 0});
  rendered.push_back({path, std::move(plot), 0});
  return rendered;
}

int RunTimes(const std::wstring& dll, const std::wstring& corpus, FILE* out, int repetitions) {
  TempFolder folder;
  const Exports exports = BindExports(dll, folder);
  if (!exports.previewBitmap) return 1;
  std::vector<std::wstring> files;
  CollectSvgFiles(corpus, files);
  std::sort(files.begin(), files.end());
  std::vector<FileTimes> rendered = RunBoxes(exports, files, repetitions, out);
  std::fprintf(stderr, "%zu of %zu files rendered\n", rendered.size(), files.size());
  RunWarmStarts(exports, folder.Write(L"tiny.svg", kTinyDrawing), out);
  if (!exports.load || !exports.closeWindow) return 0;

  HWND host = CreateHostWindow();
  RECT client;
  GetClientRect(host, &client);
  std::fprintf(stderr, "host client area %ld x %ld\n", client.right, client.bottom);
  for (const FileTimes& file : SlowestWithPlot(std::move(rendered), folder, out)) {
    RunViewer(exports, host, file, out);
  }
  DestroyWindow(host);
  return 0;
}

// A folder of small drawings, as a host shows it: count files of the corpus,
// the smallest first, each again from the start when the corpus has fewer.
struct FolderFile {
  std::wstring path;
  std::string content;  // the file's first bytes, as the host hands them over
  std::string bytes;
  FittedSize size;  // at the thumbnail's box
};

std::vector<FolderFile> SmallestFiles(const std::wstring& corpus, size_t count, size_t& distinct) {
  std::vector<std::wstring> paths;
  CollectSvgFiles(corpus, paths);
  std::vector<FolderFile> drawable;
  for (const std::wstring& path : paths) {
    std::string bytes = ReadBytes(path);
    const FittedSize size = FittedFor(bytes, kBoxes[0].side, kBoxes[0].side);
    if (size.width < 1 || size.height < 1) continue;
    drawable.push_back({path, bytes.substr(0, kHostContentBytes), std::move(bytes), size});
  }
  std::stable_sort(drawable.begin(), drawable.end(), [](const FolderFile& a, const FolderFile& b) {
    return a.bytes.size() < b.bytes.size();
  });
  std::vector<FolderFile> folder;
  for (size_t i = 0; i < count && !drawable.empty(); ++i) {
    folder.push_back(drawable[i % std::min(count, drawable.size())]);
  }
  distinct = std::min(count, drawable.size());
  return folder;
}

// The whole folder's time when threads take its files in turn, each file
// drawn by thumbnail(file).
template <typename Thumbnail>
double TimeFolder(std::vector<FolderFile>& files, int threads, Thumbnail thumbnail) {
  std::atomic<size_t> next(0);
  const auto work = [&] {
    for (size_t i = next++; i < files.size(); i = next++) thumbnail(files[i]);
  };
  const double start = NowMilliseconds();
  std::vector<std::thread> others;
  for (int t = 1; t < threads; ++t) others.emplace_back(work);
  work();
  for (std::thread& other : others) other.join();
  return NowMilliseconds() - start;
}

// Each round: the folder through the DLL and in this process, from one
// thread and from four, alternating.
int RunFolder(const std::wstring& dll, const std::wstring& corpus, FILE* out, size_t count,
              int rounds) {
  TempFolder settings;
  const Exports exports = BindExports(dll, settings);
  if (!exports.previewBitmap) return 1;
  size_t distinct = 0;
  std::vector<FolderFile> files = SmallestFiles(corpus, count, distinct);
  if (files.empty()) return 1;
  const std::string name =
      std::to_string(files.size()) + " files, " + std::to_string(distinct) + " distinct";
  const auto ours = [&](FolderFile& file) {
    HBITMAP bitmap = exports.previewBitmap(file.path.c_str(), kBoxes[0].side, kBoxes[0].side,
                                           &file.content[0], static_cast<int>(file.content.size()));
    if (bitmap) DeleteObject(bitmap);
  };
  const auto inProcess = [](FolderFile& file) {
    TimeLunasvg(file.bytes, file.size);
    TimePlatformCalls(file.path, file.size, true);
  };
  TimeFolder(files, 4, ours);  // the renderers started, as a host's later folders find them
  for (int r = 0; r < rounds; ++r) {
    for (int threads : {1, 4}) {
      Append(out, {"folder", name, "ours", threads, TimeFolder(files, threads, ours), 256, 256});
      Append(out, {"folder", name, "inprocess", threads, TimeFolder(files, threads, inProcess),
                   256, 256});
    }
  }
  return 0;
}

// The first thumbnail of a tiny drawing in this fresh process: ours starts
// its renderer for it.
int RunStart(const std::wstring& dll, FILE* out) {
  TempFolder folder;
  const Exports exports = BindExports(dll, folder);
  if (!exports.previewBitmap) return 1;
  const std::wstring tiny = folder.Write(L"tiny.svg", kTinyDrawing);
  std::string content = kTinyDrawing;
  const double first = TimeExport(exports, tiny, 256, content);
  Append(out, {"start", "tiny.svg", "ours", 0, first, 16, 16});
  Append(out, {"renderers", "tiny.svg", "ours", 0,
               static_cast<double>(RendererProcessIds().size()), 0, 0});
  return 0;
}

size_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakWorkingSetSize;
}

// side: ours (the client of a renderer) or lunasvg (the whole render in
// this process).
int RunMemory(const std::wstring& dll, const std::wstring& file, FILE* out,
              const std::string& side) {
  TempFolder folder;
  const Exports exports = BindExports(dll, folder);
  const std::string bytes = ReadBytes(file);
  std::string content = bytes.substr(0, kHostContentBytes);
  const FittedSize size = FittedFor(bytes, kMaxRasterSide, kMaxRasterSide);
  const size_t before = PeakWorkingSet();
  if (side == "lunasvg") {
    TimeLunasvg(bytes, size);
  } else {
    if (!exports.previewBitmap) return 1;
    HBITMAP bitmap = exports.previewBitmap(file.c_str(), kMaxRasterSide, kMaxRasterSide,
                                           &content[0], static_cast<int>(content.size()));
    if (!bitmap) return 1;
    DeleteObject(bitmap);
  }
  const size_t after = PeakWorkingSet();
  Append(out, {"memory", Narrow(file), side.c_str(), 0, static_cast<double>(after - before),
               size.width, size.height});
  return 0;
}

std::vector<HANDLE> OpenRenderers() {
  std::vector<HANDLE> renderers;
  for (DWORD id : RendererProcessIds()) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    if (process) renderers.push_back(process);
  }
  return renderers;
}

PROCESS_MEMORY_COUNTERS MemoryOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(process, &counters, sizeof counters);
  return counters;
}

// The most any one renderer holds now: its committed private memory, and
// its working set, which also counts the pages of the pixel section it
// draws into (a section of the client's, not the renderer's commitment).
struct RendererMemory {
  double committed, workingSet;
};

RendererMemory LargestNow(const std::vector<HANDLE>& renderers) {
  RendererMemory largest = {0, 0};
  for (HANDLE process : renderers) {
    const PROCESS_MEMORY_COUNTERS counters = MemoryOf(process);
    largest.committed = std::max(largest.committed, static_cast<double>(counters.PagefileUsage));
    largest.workingSet = std::max(largest.workingSet, static_cast<double>(counters.WorkingSetSize));
  }
  return largest;
}

void KeepLarger(RendererMemory& peak, const RendererMemory& now) {
  peak.committed = std::max(peak.committed, now.committed);
  peak.workingSet = std::max(peak.workingSet, now.workingSet);
}

// The renderers polled from outside while a thumbnail renders: the control
// block that carries the renderer's own figure is the plug-in's, not ours.
RendererMemory PeakDuring(const std::vector<HANDLE>& renderers, const Exports& exports,
                          const std::wstring& file, int side) {
  std::string content = ReadBytes(file).substr(0, kHostContentBytes);
  std::atomic<bool> done(false);
  RendererMemory peak = LargestNow(renderers);
  std::thread watcher([&] {
    while (!done) {
      KeepLarger(peak, LargestNow(renderers));
      Sleep(1);
    }
  });
  TimeExport(exports, file, side, content);
  done = true;
  watcher.join();
  KeepLarger(peak, LargestNow(renderers));
  return peak;
}

void AppendRendererMemory(FILE* out, const std::string& name, const char* committed,
                          const char* workingSet, const RendererMemory& memory, FittedSize size) {
  Append(out, {"renderer_memory", name, committed, 0, memory.committed, size.width, size.height});
  Append(out, {"renderer_memory", name, workingSet, 0, memory.workingSet, size.width, size.height});
}

// One renderer: after its first answer (a tiny drawing), and at most during
// a typical render (a view's box) and an 8192 x 8192 one.
int RunRendererMemory(const std::wstring& dll, const std::wstring& typical, FILE* out,
                      const std::wstring& large) {
  TempFolder folder;
  const Exports exports = BindExports(dll, folder);
  if (!exports.previewBitmap) return 1;
  const std::wstring tiny = folder.Write(L"tiny.svg", kTinyDrawing);
  std::string content = kTinyDrawing;
  TimeExport(exports, tiny, 256, content);
  const std::vector<HANDLE> renderers = OpenRenderers();
  if (renderers.empty()) {
    std::fprintf(stderr, "no renderer process\n");
    return 1;
  }
  AppendRendererMemory(out, "tiny.svg", "idle", "idle working set", LargestNow(renderers), {16, 16});
  AppendRendererMemory(out, Narrow(typical), "typical", "typical working set",
                       PeakDuring(renderers, exports, typical, kBoxes[1].side),
                       FittedFor(ReadBytes(typical), kBoxes[1].side, kBoxes[1].side));
  AppendRendererMemory(out, Narrow(large), "large", "large working set",
                       PeakDuring(renderers, exports, large, kMaxRasterSide),
                       FittedFor(ReadBytes(large), kMaxRasterSide, kMaxRasterSide));
  Append(out, {"renderers", "renderer_memory", "ours", 0, static_cast<double>(renderers.size()), 0, 0});
  for (HANDLE process : renderers) CloseHandle(process);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: plugin_bench times|folder|start|memory|renderer_memory <dll> ... <samples.tsv> ...\n");
    return 2;
  }
  const std::string mode = argv[1];
  FILE* out = _wfopen(Widen(argv[4]).c_str(), L"a");
  if (!out) return 2;
  const std::wstring dll = Widen(argv[2]);
  int status = 2;
  if (mode == "times") {
    status = RunTimes(dll, Widen(argv[3]), out, argc > 5 ? std::max(1, std::atoi(argv[5])) : 3);
  } else if (mode == "folder") {
    status = RunFolder(dll, Widen(argv[3]), out, argc > 5 ? std::max(1, std::atoi(argv[5])) : 1000,
                       argc > 6 ? std::max(1, std::atoi(argv[6])) : 3);
  } else if (mode == "start") {
    status = RunStart(dll, out);
  } else if (mode == "memory" && argc > 5) {
    status = RunMemory(dll, Widen(argv[3]), out, argv[5]);
  } else if (mode == "renderer_memory" && argc > 5) {
    status = RunRendererMemory(dll, Widen(argv[3]), out, Widen(argv[5]));
  }
  std::fclose(out);
  return status;
}
