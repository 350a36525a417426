// The attacks on the renderer's containment, each as a count of what a user
// would see, through the built 64-bit plug-in in one host process with the
// plug-in's default settings (the 1.5 s thumbnail deadline). The plug-in is
// the copy beside the renderer's test build (build/win64/test-renderer/),
// whose hooks act out the faults:
// - renderer killers (files that end every renderer they meet) followed by
//   benign files, on one and on four
//   threads: how many of the benign ones are drawn;
// - a benign file whose renderer is ended from outside in the middle of its
//   render: drawn then, and drawn when asked again;
// - a killer crafted to share a benign file's length and FNV-1a key: is the
//   benign file drawn after it;
// - a file that ignores its cancel, asked for three times: how many
//   renderers it ends;
// - thumbnails of one size between a viewer's file changes: how many drawn.
//
//   containment <dll> <work folder>
//
// Each attack loads the plug-in afresh, so none inherits another's
// renderers or refused files.
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plugin/lister_interface.h"
#include "tests/common/window_capture.h"
#include "tests/renderer/renderer_processes.h"

namespace {

std::wstring dllPath;
std::wstring work;

struct Plugin {
  HMODULE module = nullptr;
  ListGetPreviewBitmapWFunction* preview = nullptr;
  ListLoadWFunction* load = nullptr;
  ListLoadNextWFunction* loadNext = nullptr;
  ListCloseWindowFunction* close = nullptr;

  Plugin() {
    module = LoadLibraryW(dllPath.c_str());
    if (!module) return;
    auto bind = [&](const char* name) {
      return reinterpret_cast<void*>(GetProcAddress(module, name));
    };
    preview = reinterpret_cast<ListGetPreviewBitmapWFunction*>(bind("ListGetPreviewBitmapW"));
    load = reinterpret_cast<ListLoadWFunction*>(bind("ListLoadW"));
    loadNext = reinterpret_cast<ListLoadNextWFunction*>(bind("ListLoadNextW"));
    close = reinterpret_cast<ListCloseWindowFunction*>(bind("ListCloseWindow"));
    // A settings file without our keys: the default deadline applies.
    struct {
      int size;
      DWORD versionLow;
      DWORD versionHigh;
      char iniFile[MAX_PATH];
    } params = {int(sizeof(params)), 12, 2, {}};
    const std::wstring ini = Write(L"settings.ini", "[dorpane]\r\n");
    WideCharToMultiByte(CP_ACP, 0, ini.c_str(), -1, params.iniFile, MAX_PATH, nullptr, nullptr);
    reinterpret_cast<ListSetDefaultParamsFunction*>(bind("ListSetDefaultParams"))(&params);
  }
  ~Plugin() {
    if (module) FreeLibrary(module);
    for (int wait = 0; wait < 300 && !RendererProcessIds().empty(); ++wait) Sleep(10);
  }

  static std::wstring Write(const std::wstring& name, const std::string& bytes) {
    const std::wstring path = work + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return path;
  }
};

std::string Drawing(const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>" + body + "</svg>";
}

std::string Filled(uint32_t rgb) {
  char colour[8];
  std::snprintf(colour, sizeof(colour), "#%06x", rgb & 0xFFFFFF);
  return Drawing(std::string("<rect width='100%' height='100%' fill='") + colour + "'/>");
}

const char kCrash[] = "<!--renderer-test:crash-->";
const char kHang[] = "<!--renderer-test:hang-->";

uint32_t PixelAt(HBITMAP bitmap, int x, int y) {
  DIBSECTION section = {};
  if (GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) || !section.dsBm.bmBits ||
      x >= section.dsBm.bmWidth || y >= std::abs(section.dsBm.bmHeight)) {
    return 0xFFFFFFFF;
  }
  const auto* pixel = static_cast<const uint8_t*>(section.dsBm.bmBits) +
                      section.dsBm.bmWidthBytes * y + 3 * x;
  return uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
}

// True when the thumbnail is drawn in that colour.
bool DrawsColour(Plugin& plugin, const std::wstring& path, uint32_t rgb, int size = 256) {
  HBITMAP bitmap = plugin.preview(path.c_str(), size, size, nullptr, 0);
  const bool right = bitmap && PixelAt(bitmap, 5, 5) == (rgb & 0xFFFFFF);
  if (bitmap) DeleteObject(bitmap);
  return right;
}

void KillersThenBenign(int killers, int threads) {
  Plugin plugin;
  std::atomic<int> drawn{0};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      for (int i = 0; i < killers; ++i) {
        const std::wstring path = Plugin::Write(
            L"killer-" + std::to_wstring(t) + L"-" + std::to_wstring(i) + L".svg",
            Drawing(std::string(kCrash) + "<!--" + std::to_string(t * 1000 + i) + "-->"));
        HBITMAP bitmap = plugin.preview(path.c_str(), 256, 256, nullptr, 0);
        if (bitmap) DeleteObject(bitmap);
      }
      for (int i = 0; i < 10; ++i) {
        const uint32_t rgb = 0x203040u * uint32_t(t + 1) + 0x010203u * uint32_t(i);
        const std::wstring path = Plugin::Write(
            L"benign-" + std::to_wstring(t) + L"-" + std::to_wstring(i) + L".svg", Filled(rgb));
        if (DrawsColour(plugin, path, rgb)) drawn += 1;
      }
    });
  }
  for (std::thread& thread : running) thread.join();
  std::printf("| %d killers, then 10 benign files, %d thread%s | %d of %d benign drawn |\n", killers,
              threads, threads > 1 ? "s" : "", drawn.load(), 10 * threads);
}

// A benign drawing slow enough to end its renderer in the middle: twelve
// nested opacity layers at 2000 x 1000.
std::string SlowDrawing() {
  std::string body;
  for (int i = 0; i < 12; ++i) body += "<g opacity='0.9'>";
  body += "<rect width='100' height='50' fill='blue'/>";
  for (int i = 0; i < 12; ++i) body += "</g>";
  return Drawing(body);
}

void EndedFromOutside() {
  Plugin plugin;
  const std::wstring path = Plugin::Write(L"slow.svg", SlowDrawing());
  DrawsColour(plugin, Plugin::Write(L"warm.svg", Filled(0xFF)), 0xFF);
  std::atomic<bool> finished{false};
  HBITMAP bitmap = nullptr;
  std::thread request([&] {
    bitmap = plugin.preview(path.c_str(), 2000, 2000, nullptr, 0);
    finished = true;
  });
  bool ended = false;
  while (!finished && !ended) {
    for (DWORD id : RendererProcessIds()) {
      HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION | SYNCHRONIZE,
                                   FALSE, id);
      if (!process) continue;
      PROCESS_MEMORY_COUNTERS counters = {};
      counters.cb = sizeof(counters);
      if (!ended && K32GetProcessMemoryInfo(process, &counters, sizeof(counters)) &&
          counters.PagefileUsage > (48u << 20) && TerminateProcess(process, 9)) {
        WaitForSingleObject(process, 5000);
        ended = true;
      }
      CloseHandle(process);
    }
    Sleep(1);
  }
  request.join();
  const bool drawnThen = bitmap != nullptr;
  if (bitmap) DeleteObject(bitmap);
  HBITMAP again = plugin.preview(path.c_str(), 2000, 2000, nullptr, 0);
  std::printf("| a benign file's renderer ended from outside mid-render%s | %s then, %s when asked "
              "again |\n",
              ended ? "" : " (the render ended first)", drawnThen ? "drawn" : "not drawn",
              again ? "drawn" : "not drawn (refused)");
  if (again) DeleteObject(again);
}

uint64_t StateAfter(const std::string& bytes, size_t length) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t at = 0; at + 8 <= length; at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    hash = (hash ^ word) * 0x100000001b3ull;
  }
  return hash;
}

// The key refused files were once remembered by, with the length: FNV-1a
// over 8-byte words, then the tail byte by byte.
uint64_t OldFileKey(const std::string& bytes) {
  uint64_t hash = StateAfter(bytes, bytes.size());
  for (size_t at = bytes.size() / 8 * 8; at < bytes.size(); ++at) {
    hash = (hash ^ uint8_t(bytes[at])) * 0x100000001b3ull;
  }
  return hash;
}

void CraftedCollision() {
  Plugin plugin;
  const std::string benign = Filled(0x00AA00) + std::string(64, ' ');
  std::string prefix = Drawing(kCrash).substr(0, 96);
  prefix.resize((prefix.size() + 7) / 8 * 8, ' ');
  constexpr uint64_t kPrime = 0x100000001b3ull;
  uint64_t inverse = kPrime;
  for (int i = 0; i < 6; ++i) inverse *= 2 - kPrime * inverse;
  const uint64_t word =
      (StateAfter(benign, prefix.size() + 8) * inverse) ^ StateAfter(prefix, prefix.size());
  const std::string crafted = prefix + std::string(reinterpret_cast<const char*>(&word), 8) +
                              benign.substr(prefix.size() + 8);
  const bool collides = crafted.size() == benign.size() && OldFileKey(crafted) == OldFileKey(benign);
  for (int visit = 0; visit < 2; ++visit) {
    HBITMAP bitmap = plugin.preview(Plugin::Write(L"crafted.svg", crafted).c_str(), 256, 256,
                                    nullptr, 0);
    if (bitmap) DeleteObject(bitmap);
  }
  const bool drawn = DrawsColour(plugin, Plugin::Write(L"flag.svg", benign), 0x00AA00);
  std::printf("| a killer crafted to share a benign file's FNV-1a key%s | the benign file %s |\n",
              collides ? "" : " (no collision made)", drawn ? "drawn" : "refused");
}

void IgnoresCancel() {
  Plugin plugin;
  const std::wstring path = Plugin::Write(L"hang.svg", Drawing(kHang));
  DrawsColour(plugin, Plugin::Write(L"warm.svg", Filled(0xFF)), 0xFF);
  // Every renderer that lives during the visits, looked for all along: one
  // may start and end between two calls.
  std::vector<DWORD> seen;
  std::atomic<bool> visiting{true};
  std::thread watcher([&] {
    while (visiting) {
      for (DWORD id : RendererProcessIds()) {
        bool known = false;
        for (DWORD old : seen) known = known || old == id;
        if (!known) seen.push_back(id);
      }
      Sleep(5);
    }
  });
  for (int visit = 0; visit < 3; ++visit) {
    HBITMAP bitmap = plugin.preview(path.c_str(), 256, 256, nullptr, 0);
    if (bitmap) DeleteObject(bitmap);
    // The watchdog ends a renderer 0.5 s after the cancel it missed.
    Sleep(1500);
  }
  visiting = false;
  watcher.join();
  const size_t alive = RendererProcessIds().size();
  std::printf("| a file that ignores its cancel, asked for 3 times | %zu renderers ended |\n",
              seen.size() - alive);
}

void ThumbnailsBetweenViewerChanges(int size) {
  Plugin plugin;
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"containment-host";
  RegisterClassW(&windowClass);
  HWND host = CreateWindowW(L"containment-host", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                            300, nullptr, nullptr, windowClass.hInstance, nullptr);
  const std::wstring views[2] = {Plugin::Write(L"view-a.svg", Filled(0x101010)),
                                 Plugin::Write(L"view-b.svg", Filled(0x202020))};
  HWND viewer = plugin.load(host, views[0].c_str(), 0);
  WaitUntilDrawn(viewer);
  int drawn = 0;
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    const uint32_t rgb = 0x400000u + 0x0500u * uint32_t(round) + uint32_t(round);
    const std::wstring path =
        Plugin::Write(L"thumb-" + std::to_wstring(round) + L".svg", Filled(rgb));
    if (DrawsColour(plugin, path, rgb, size)) ++drawn;
    plugin.loadNext(host, viewer, views[(round + 1) % 2].c_str(), 0);
    WaitUntilDrawn(viewer);
  }
  plugin.close(viewer);
  DestroyWindow(host);
  std::printf("| thumbnails at %d between a viewer's file changes | %d of %d drawn |\n", size,
              drawn, kRounds);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: containment <dll> <work folder>\n");
    return 2;
  }
  dllPath = argv[1];
  work = argv[2];
  std::printf("| attack | outcome |\n|---|---|\n");
  KillersThenBenign(10, 1);
  KillersThenBenign(10, 4);
  KillersThenBenign(100, 1);
  EndedFromOutside();
  CraftedCollision();
  IgnoresCancel();
  for (int size : {96, 256, 1000}) ThumbnailsBetweenViewerChanges(size);
  std::printf("host survived\n");
  return 0;
}
