// fidelity_thumbs PLUGIN LIST (run under Wine): loads the plug-in file as
// the host does and, for each line "width height drawing output.ppm" of
// LIST, asks it for a thumbnail of that box (ListGetPreviewBitmapW) and
// writes its pixels as binary PPM. No file is written when the plug-in
// gives no bitmap. One process for all files keeps Wine's start-up cost out.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using PreviewFunction = HBITMAP(WINAPI*)(const wchar_t*, int, int, char*, int);

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], int(wide.size()));
  wide.resize(length > 0 ? size_t(length) - 1 : 0);
  return wide;
}

bool WritePpm(HBITMAP bitmap, const std::wstring& path) {
  BITMAP header{};
  if (GetObjectW(bitmap, sizeof(header), &header) == 0) return false;
  const int width = header.bmWidth, height = header.bmHeight;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  std::vector<uint8_t> bgr(stride * size_t(height));
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, UINT(height), bgr.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != height) return false;
  FILE* out = _wfopen(path.c_str(), L"wb");
  if (out == nullptr) return false;
  std::fprintf(out, "P6\n%d %d\n255\n", width, height);
  std::vector<uint8_t> rgb(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &bgr[stride * size_t(y)];
    for (int x = 0; x < width; ++x) {
      rgb[x * 3] = row[x * 3 + 2];
      rgb[x * 3 + 1] = row[x * 3 + 1];
      rgb[x * 3 + 2] = row[x * 3];
    }
    std::fwrite(rgb.data(), 1, rgb.size(), out);
  }
  return std::fclose(out) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fidelity_thumbs PLUGIN LIST\n");
    return 2;
  }
  HMODULE plugin = LoadLibraryW(argv[1]);
  auto preview = plugin ? reinterpret_cast<PreviewFunction>(reinterpret_cast<void*>(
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
    if (bitmap != nullptr && WritePpm(bitmap, Wide(output))) {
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
