// Every file of some folders, the hostile set and the scaling families
// through the built 64-bit plug-in's thumbnail export in one host process,
// with the plug-in's default settings: does any file crash the host or hold
// a call past the thumbnail deadline? One pass asks on one thread, a second
// on four threads at once (the host asks on several; they draw in parallel).
//
//   deadline_sweep <dll> <work folder> [folder...]
//
// The hostile set and the families (every scale) are written under the work
// folder, with the settings file handed to the plug-in. The folders are read
// with their subfolders, every file in them. Per pass it prints the files,
// how many were drawn and refused, the longest and the 99th-percentile call
// against the deadline and each call that returned more than half a second
// after it; then the renderer processes seen and how many of them ended
// during the run (crashed, or ended by the watchdog: a pool keeps its
// renderers until the plug-in unloads). The last line is printed only by a
// host that survived.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "plugin/lister_interface.h"
#include "tests/common/hostile_files.h"
#include "tests/common/scaling_families.h"
#include "tests/renderer/renderer_processes.h"

namespace {

// The plug-in's default (plugin/thumbnail.cpp): the settings file below does
// not set thumbnail_deadline, as a host's own does not.
constexpr double kDeadlineSeconds = 1.5;
// A call returns when its wait ends; more than this after the deadline means
// something held the host's thread beyond the wait.
constexpr double kSlackSeconds = 0.5;
constexpr int kThreads = 4;
constexpr int kThumbnailSize = 256;

// A file to ask for, and where it came from: a folder, or a generated set.
struct Source {
  std::wstring path;
  std::string group;
};

struct Call {
  Source file;
  bool drawn;
  double seconds;
};

// The host's default-parameter record.
struct DefaultParams {
  int size;
  DWORD versionLow;
  DWORD versionHigh;
  char iniFile[MAX_PATH];
};

// Every renderer id seen, and those that were gone at a later look, with
// the call after which each was missed and the calls still in flight then:
// one of them, or the call before (a renderer that misses a cancel is ended
// after the call returned), ended it.
struct RendererWatch {
  std::mutex lock;
  std::set<DWORD> seen;
  std::multiset<std::wstring> inFlight;
  std::map<DWORD, std::wstring> ended;
};

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring WriteBytes(const std::wstring& folder, const std::string& name,
                        const std::string& bytes) {
  const std::wstring path = folder + L"\\" + Widen(name);
  std::ofstream(path.c_str(), std::ios::binary) << bytes;
  return path;
}

void AddFilesUnder(const std::wstring& folder, const std::string& group,
                   std::vector<Source>& files) {
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      AddFilesUnder(folder + L"\\" + name, group, files);
    } else {
      files.push_back({folder + L"\\" + name, group});
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

void AddHostileFiles(const std::wstring& work, std::vector<Source>& files) {
  const std::wstring folder = work + L"\\hostile";
  CreateDirectoryW(folder.c_str(), nullptr);
  for (const HostileFile& file : HostileFiles()) {
    files.push_back({WriteBytes(folder, file.name, file.bytes), "hostile set"});
  }
}

// One member at a time: the largest are megabytes each.
void AddFamilies(const std::wstring& work, std::vector<Source>& files) {
  const std::wstring folder = work + L"\\families";
  CreateDirectoryW(folder.c_str(), nullptr);
  for (const ScalingFamily& family : ScalingFamilies()) {
    for (int scale : kScales) {
      const std::string name =
          std::string(family.name) + "-" + std::to_string(scale) + "x" + family.extension;
      files.push_back({WriteBytes(folder, name, family.make(scale)), "scaling families"});
    }
  }
}

// The host always names its settings file; one without our keys leaves every
// setting at its default.
bool UseDefaultSettings(HMODULE plugin, const std::string& work) {
  const auto setDefaults = reinterpret_cast<ListSetDefaultParamsFunction*>(
      reinterpret_cast<void*>(GetProcAddress(plugin, "ListSetDefaultParams")));
  if (!setDefaults) return false;
  const std::string ini = work + "\\settings.ini";
  std::ofstream(ini, std::ios::binary) << "[dorpane]\r\n";
  DefaultParams params{int(sizeof(DefaultParams)), 12, 2, {}};
  ini.copy(params.iniFile, MAX_PATH - 1);
  setDefaults(&params);
  return true;
}

void StartCall(RendererWatch& watch, const std::wstring& path) {
  std::lock_guard<std::mutex> hold(watch.lock);
  watch.inFlight.insert(path);
}

void LookAtRenderers(RendererWatch& watch, const std::wstring& after) {
  const std::vector<DWORD> running = RendererProcessIds();
  std::lock_guard<std::mutex> hold(watch.lock);
  watch.inFlight.erase(watch.inFlight.find(after));
  std::wstring when = after;
  for (const std::wstring& other : watch.inFlight) when += L"\n      beside " + other;
  for (DWORD id : watch.seen) {
    if (std::find(running.begin(), running.end(), id) == running.end()) {
      watch.ended.emplace(id, when);
    }
  }
  watch.seen.insert(running.begin(), running.end());
}

Call Ask(ListGetPreviewBitmapWFunction* preview, const Source& file, RendererWatch& watch) {
  StartCall(watch, file.path);
  const auto start = std::chrono::steady_clock::now();
  HBITMAP bitmap = preview(file.path.c_str(), kThumbnailSize, kThumbnailSize, nullptr, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (bitmap) DeleteObject(bitmap);
  LookAtRenderers(watch, file.path);
  return {file, bitmap != nullptr, seconds};
}

std::vector<Call> AskInTurn(ListGetPreviewBitmapWFunction* preview,
                            const std::vector<Source>& files, RendererWatch& watch) {
  std::vector<Call> calls;
  for (const Source& file : files) calls.push_back(Ask(preview, file, watch));
  return calls;
}

std::vector<Call> AskOnThreads(ListGetPreviewBitmapWFunction* preview,
                               const std::vector<Source>& files, RendererWatch& watch) {
  std::vector<Call> calls(files.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (size_t file = next++; file < files.size(); file = next++) {
        calls[file] = Ask(preview, files[file], watch);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return calls;
}

bool CutAtDeadline(const Call& call) { return !call.drawn && call.seconds >= kDeadlineSeconds; }

// Files, drawn, refused, and how many of the refused ones the deadline cut
// off (returned with nothing once it had passed).
void PrintCounts(const char* label, const std::vector<const Call*>& calls) {
  size_t drawn = 0;
  size_t cut = 0;
  double longest = 0;
  for (const Call* call : calls) {
    drawn += call->drawn;
    cut += CutAtDeadline(*call);
    longest = std::max(longest, call->seconds);
  }
  printf("  %s: %zu files, %zu drawn, %zu refused (%zu at the deadline), max %.3f s\n",
         label, calls.size(), drawn, calls.size() - drawn, cut, longest);
}

void PrintGroups(const std::vector<Call>& calls) {
  std::vector<std::string> groups;
  for (const Call& call : calls) {
    if (std::find(groups.begin(), groups.end(), call.file.group) == groups.end()) {
      groups.push_back(call.file.group);
    }
  }
  for (const std::string& group : groups) {
    std::vector<const Call*> members;
    for (const Call& call : calls) {
      if (call.file.group == group) members.push_back(&call);
    }
    PrintCounts(group.c_str(), members);
  }
}

void PrintSlowest(const std::vector<Call>& sorted) {
  std::vector<const Call*> late;
  for (const Call& call : sorted) {
    if (call.seconds > kDeadlineSeconds + kSlackSeconds) late.push_back(&call);
  }
  printf("  returned more than %.1f s after the deadline: %zu\n", kSlackSeconds, late.size());
  for (const Call* call : late) printf("    %.3f s  %ls\n", call->seconds, call->file.path.c_str());
  printf("  slowest:\n");
  for (size_t i = sorted.size(); i > 0 && i + 5 > sorted.size(); --i) {
    const Call& call = sorted[i - 1];
    printf("    %.3f s  %s  %ls\n", call.seconds, call.drawn ? "drawn" : "refused",
           call.file.path.c_str());
  }
}

void Report(const char* pass, std::vector<Call> calls) {
  std::sort(calls.begin(), calls.end(),
            [](const Call& a, const Call& b) { return a.seconds < b.seconds; });
  std::vector<const Call*> all;
  for (const Call& call : calls) all.push_back(&call);
  printf("%s:\n", pass);
  PrintCounts("all", all);
  PrintGroups(calls);
  if (calls.empty()) return;
  const size_t p99 = (calls.size() * 99 + 99) / 100 - 1;
  printf("  call time: max %.3f s, p99 %.3f s (deadline %.1f s)\n", calls.back().seconds,
         calls[p99].seconds, kDeadlineSeconds);
  PrintSlowest(calls);
}

void PrintRenderers(const RendererWatch& watch, size_t endedBefore) {
  printf("renderer processes: %zu seen, %zu ended during the run (%zu in the four-thread pass)\n",
         watch.seen.size(), watch.ended.size(), watch.ended.size() - endedBefore);
  for (const auto& ended : watch.ended) {
    printf("  %lu missed after %ls\n", ended.first, ended.second.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: deadline_sweep <dll> <work folder> [folder...]\n");
    return 2;
  }
  const std::wstring work = Widen(argv[2]);
  std::vector<Source> files;
  for (int i = 3; i < argc; ++i) AddFilesUnder(Widen(argv[i]), argv[i], files);
  AddHostileFiles(work, files);
  AddFamilies(work, files);

  HMODULE plugin = LoadLibraryW(Widen(argv[1]).c_str());
  if (!plugin) return 1;
  const auto preview = reinterpret_cast<ListGetPreviewBitmapWFunction*>(
      reinterpret_cast<void*>(GetProcAddress(plugin, "ListGetPreviewBitmapW")));
  if (!preview || !UseDefaultSettings(plugin, argv[2])) return 1;

  RendererWatch watch;
  Report("one thread", AskInTurn(preview, files, watch));
  const size_t endedBefore = watch.ended.size();
  Report("four threads", AskOnThreads(preview, files, watch));
  PrintRenderers(watch, endedBefore);
  FreeLibrary(plugin);
  printf("host survived: %zu calls on each pass\n", files.size());
  return 0;
}
