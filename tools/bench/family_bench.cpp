// One member of a scaling family (tests/common/scaling_families.h) through
// the built 64-bit plug-in, in a fresh process so that its peak memory is
// its own: the member is written to a file, the DLL loaded, and its
// thumbnail export asked for a 256 x 256 bitmap, as the host does.
//
//   family_bench <dll> <folder> <family> <scale>
//
// Prints one tab-separated line:
//   family  scale  file bytes  drawn|refused  seconds  peak MB
// where peak MB is the growth of the process's peak working set during the
// call, over what it was with the DLL loaded.
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "plugin/lister_interface.h"
#include "tests/common/scaling_families.h"

namespace {


std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

size_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakWorkingSetSize;
}

const ScalingFamily* FindFamily(const char* name) {
  for (const ScalingFamily& family : ScalingFamilies()) {
    if (strcmp(family.name, name) == 0) return &family;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const ScalingFamily* family = argc == 5 ? FindFamily(argv[3]) : nullptr;
  if (!family) {
    fprintf(stderr, "usage: family_bench <dll> <folder> <family> <scale>\n");
    return 2;
  }
  const int scale = atoi(argv[4]);
  const std::string bytes = family->make(scale);
  const std::string path = std::string(argv[2]) + "\\" + family->name + "-" +
                           std::to_string(scale) + "x" + family->extension;
  std::ofstream(path, std::ios::binary) << bytes;

  HMODULE plugin = LoadLibraryW(Widen(argv[1]).c_str());
  if (!plugin) return 1;
  const auto preview =
      reinterpret_cast<ListGetPreviewBitmapWFunction*>(reinterpret_cast<void*>(GetProcAddress(plugin, "ListGetPreviewBitmapW")));
  if (!preview) return 1;

  const size_t before = PeakWorkingSet();
  const auto start = std::chrono::steady_clock::now();
  HBITMAP bitmap = preview(Widen(path).c_str(), 256, 256, nullptr, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const size_t peak = PeakWorkingSet();
  printf("%s\t%d\t%zu\t%s\t%.3f\t%.1f\n", family->name, scale, bytes.size(),
         bitmap ? "drawn" : "refused", seconds, (peak - before) / 1048576.0);
  if (bitmap) DeleteObject(bitmap);
  FreeLibrary(plugin);
  DeleteFileA(path.c_str());
  return 0;
}
