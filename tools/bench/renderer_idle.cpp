// An idle renderer for renderer_idle.sh to watch: the built plug-in draws
// one thumbnail (which starts a renderer and leaves it idle), says so, and
// keeps the plug-in loaded, doing nothing, for seconds. Usage (under wine64):
//   renderer_idle.exe path\to\dorpane.wlx64 seconds
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: renderer_idle dorpane.wlx64 seconds\n");
    return 2;
  }
  HMODULE module = LoadLibraryW(argv[1]);
  using Preview = HBITMAP(WINAPI*)(const wchar_t*, int, int, char*, int);
  const auto preview = module ? reinterpret_cast<Preview>(reinterpret_cast<void*>(
                                    GetProcAddress(module, "ListGetPreviewBitmapW")))
                              : nullptr;
  if (!preview) return 3;
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"dorpane-idle-" +
                            std::to_wstring(GetCurrentProcessId()) + L".svg";
  const char drawing[] =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' "
      "height='10' fill='blue'/></svg>";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, drawing, sizeof(drawing) - 1, &written, nullptr);
  CloseHandle(file);
  HBITMAP bitmap = preview(path.c_str(), 64, 64, nullptr, 0);
  DeleteFileW(path.c_str());
  if (!bitmap) {
    std::fprintf(stderr, "no thumbnail drawn\n");
    return 4;
  }
  DeleteObject(bitmap);
  std::printf("drawn\n");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(_wtoi(argv[2])) * 1000);
  FreeLibrary(module);
  return 0;
}
