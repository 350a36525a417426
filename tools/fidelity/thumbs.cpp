// fidelity_thumbs PLUGIN LIST (run under Wine): loads the plug-in file as
// the host does and, for each line "width height drawing output.png" of
// LIST, asks it for a thumbnail of that box (ListGetPreviewBitmapW) and
// writes it as PNG (the host program's writer). No file is written when the
// plug-in gives no bitmap. One process for all files keeps Wine's start-up
// cost out.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/lister_interface.h"
#include "tools/host/snapshots.h"

namespace {


std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], int(wide.size()));
  wide.resize(length > 0 ? size_t(length) - 1 : 0);
  return wide;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fidelity_thumbs PLUGIN LIST\n");
    return 2;
  }
  HMODULE plugin = LoadLibraryW(argv[1]);
  auto preview = plugin ? reinterpret_cast<ListGetPreviewBitmapWFunction*>(reinterpret_cast<void*>(
                              GetProcAddress(plugin, "ListGetPreviewBitmapW")))
                        : nullptr;
  if (preview == nullptr) {
    std::fprintf(stderr, "cannot load the plug-in's ListGetPreviewBitmapW\n");
    return 1;
  }
  std::ifstream list(argv[2]);
  std::string line;
  int made = 0, none = 0;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    int width = 0, height = 0;
    std::string drawing, output;
    if (!(fields >> width >> height >> drawing >> output)) continue;
    HBITMAP bitmap = preview(Wide(drawing).c_str(), width, height, nullptr, 0);
    if (bitmap != nullptr && WriteBitmapPng(bitmap, Wide(output).c_str())) {
      ++made;
    } else {
      ++none;
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
  std::printf("thumbnails: %d made, %d none\n", made, none);
  FreeLibrary(plugin);
  return 0;
}
