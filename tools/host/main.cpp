// host.exe: a small stand-in for the file manager, to look at SVG files
// through the plug-in exactly as the host uses it.
//
//   host.exe [--plugin FILE] [--size WxH] [--keys KEYS] [--shot OUT.png]
//            [--thumb WxH THUMB.png] FILE...
//
// Without --shot or --thumb it opens a window on the first FILE; N shows the
// next one (ListLoadNextW), W sends the fit command, T shows a 96 x 96
// thumbnail; every other key goes to the viewer. With them it runs
// headless: it writes what the window shows and/or the thumbnail of the
// first FILE to PNG and exits (status 1 if a file could not be written or
// the plug-in not loaded). --keys presses each letter or digit of KEYS in
// the viewer first, as a user would (B for the next background, say).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "host_window.h"
#include "lister_plugin.h"
#include "snapshots.h"
#include "thumbnail_window.h"

namespace {

constexpr int kFitCommand = 2;      // the host's display parameters have changed
constexpr int kFitParameter = 2;    // ... and fit to window is on
constexpr int kInteractiveThumbnail = 96;

struct Options {
  std::wstring plugin = L"dorpane.wlx64";
  int width = 640;
  int height = 480;
  std::wstring shot;
  int thumbWidth = 0;
  int thumbHeight = 0;
  std::wstring thumb;
  std::wstring keys;
  std::vector<std::wstring> files;
};

struct Session {
  ListerPlugin plugin{};
  HWND host = nullptr;
  HWND viewer = nullptr;
  std::vector<std::wstring> files;
  size_t current = 0;
};
Session session;

bool ParseSize(const wchar_t* text, int& width, int& height) {
  return std::swscanf(text, L"%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

bool ParseOptions(int argc, wchar_t** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == L"--plugin" && hasValue) {
      options.plugin = argv[++i];
    } else if (arg == L"--size" && hasValue) {
      if (!ParseSize(argv[++i], options.width, options.height)) return false;
    } else if (arg == L"--keys" && hasValue) {
      options.keys = argv[++i];
    } else if (arg == L"--shot" && hasValue) {
      options.shot = argv[++i];
    } else if (arg == L"--thumb" && i + 2 < argc) {
      if (!ParseSize(argv[++i], options.thumbWidth, options.thumbHeight)) return false;
      options.thumb = argv[++i];
    } else if (arg.rfind(L"--", 0) == 0) {
      return false;
    } else {
      options.files.push_back(arg);
    }
  }
  return !options.files.empty();
}

void RunCommand(HostCommand command) {
  if (session.viewer == nullptr) return;
  switch (command) {
    case kNextFile: {
      session.current = (session.current + 1) % session.files.size();
      const std::wstring& file = session.files[session.current];
      const int result = session.plugin.ListLoadNextW(session.host, session.viewer, file.c_str(), 0);
      std::printf("ListLoadNextW %ls -> %d\n", file.c_str(), result);
      break;
    }
    case kFitToWindow:
      session.plugin.ListSendCommand(session.viewer, kFitCommand, kFitParameter);
      break;
    case kShowThumbnail:
      if (HBITMAP thumbnail = session.plugin.ListGetPreviewBitmapW(
              session.files[session.current].c_str(), kInteractiveThumbnail,
              kInteractiveThumbnail, nullptr, 0)) {
        ShowThumbnailWindow(session.host, thumbnail);
      }
      break;
  }
}

// The viewer has the focus, so the host's keys are taken from the queue
// before it sees them.
bool IsHostKey(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  switch (message.wParam) {
    case 'N':
      RunCommand(kNextFile);
      return true;
    case 'W':
      RunCommand(kFitToWindow);
      return true;
    case 'T':
      RunCommand(kShowThumbnail);
      return true;
    default:
      return false;
  }
}

void DispatchPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// The viewer renders in the background and shows the "working in
// background" pointer until its picture is in; it answers WM_SETCURSOR
// with that pointer whatever the mouse does.
bool ViewerRendering(HWND viewer) {
  const HCURSOR appStarting = LoadCursorW(nullptr, MAKEINTRESOURCEW(32650));  // IDC_APPSTARTING
  const HCURSOR previous = GetCursor();
  SendMessageW(viewer, WM_SETCURSOR, WPARAM(viewer), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  const bool rendering = GetCursor() == appStarting;
  SetCursor(previous);
  return rendering;
}

// A shot shows the picture of the last key, not the one scaled while it renders.
void WaitUntilDrawn(HWND viewer) {
  for (;;) {
    DispatchPending();
    if (!ViewerRendering(viewer)) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// Letters and digits are their own virtual-key codes.
void PressKeys(const std::wstring& keys) {
  for (const wchar_t key : keys) {
    SendMessageW(session.viewer, WM_KEYDOWN, WPARAM(towupper(key)), 0);
    SendMessageW(session.viewer, WM_KEYUP, WPARAM(towupper(key)), 0);
  }
}

int RunHeadless(const Options& options) {
  bool ok = true;
  if (session.viewer != nullptr) {
    PressKeys(options.keys);
    WaitUntilDrawn(session.viewer);
  }
  if (!options.shot.empty()) {
    ok = session.viewer != nullptr && WriteWindowPng(session.viewer, options.shot.c_str()) && ok;
  }
  if (!options.thumb.empty()) {
    HBITMAP thumbnail = session.plugin.ListGetPreviewBitmapW(
        options.files[0].c_str(), options.thumbWidth, options.thumbHeight, nullptr, 0);
    std::printf("thumbnail: %s\n", thumbnail ? "made" : "none");
    ok = thumbnail != nullptr && WriteBitmapPng(thumbnail, options.thumb.c_str()) && ok;
    if (thumbnail != nullptr) DeleteObject(thumbnail);
  }
  DispatchPending();
  std::printf("fit to window: %s\n", LastFitState() == 1 ? "on" : LastFitState() == 0 ? "off" : "not reported");
  if (session.viewer != nullptr) session.plugin.ListCloseWindow(session.viewer);
  return ok ? 0 : 1;
}

int RunInteractive() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsHostKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: host.exe [--plugin FILE] [--size WxH] [--keys KEYS] [--shot OUT.png] "
                 "[--thumb WxH THUMB.png] FILE...\n");
    return 2;
  }
  if (!LoadListerPlugin(options.plugin.c_str(), session.plugin)) return 1;
  const bool headless = !options.shot.empty() || !options.thumb.empty();
  session.files = options.files;
  session.host = CreateHostWindow(options.width, options.height, !headless, RunCommand);
  session.viewer = session.plugin.ListLoadW(session.host, options.files[0].c_str(), 0);
  std::printf("ListLoadW %ls -> %s\n", options.files[0].c_str(), session.viewer ? "window" : "null");
  return headless ? RunHeadless(options) : RunInteractive();
}
