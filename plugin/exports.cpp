// The exported entry points: thin glue between the host's calls and the
// viewer. Each body is wrapped so that nothing thrown inside can cross into
// the host; a caught exception yields the failure result.
#include "plugin/exports.h"

#include <cstdlib>
#include <cstring>

#include "plugin/ansi_path.h"
#include "plugin/module.h"
#include "plugin/thumbnail.h"
#include "plugin/window_class.h"
#include "viewer/background_setting.h"
#include "viewer/viewer_state.h"

namespace {

const char kDetectString[] = "EXT=\"SVG\" | EXT=\"SVGZ\"";
constexpr int kCommandNewParams = 2;
constexpr int kParamFitToWindow = 2;
constexpr int kLoadOk = 0;
constexpr int kLoadError = 1;

// What the host's default parameters point to; only the settings file is used.
struct DefaultParams {
  int size;
  DWORD pluginInterfaceVersionLow;
  DWORD pluginInterfaceVersionHigh;
  char iniFile[MAX_PATH];
};

// The state of one of our windows; null for any other window, whatever its
// user-data slot holds, and for a viewer whose state is already freed.
ViewerState* StateOf(HWND viewer) {
  if (!IsViewerWindow(viewer)) return nullptr;
  return AttachedViewerState(viewer);
}

HWND LoadInNewWindow(HWND parent, const wchar_t* path) {
  RECT client{};
  GetClientRect(parent, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  ViewerState* state = CreateViewerState(path, width / 2, height / 2);
  if (state == nullptr) return nullptr;
  const ATOM atom = EnsureViewerClass();
  HWND viewer = atom == 0 ? nullptr
                          : CreateWindowExW(0, reinterpret_cast<LPCWSTR>(ULONG_PTR(atom)), L"",
                                            WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent,
                                            nullptr, PluginInstance(), nullptr);
  if (viewer == nullptr) {
    DestroyViewerState(state);
    return nullptr;
  }
  AttachViewerState(viewer, state);
  OpenViewerFile(state, viewer);
  SetFocus(viewer);
  return viewer;
}

int LoadInExistingWindow(HWND viewer, const wchar_t* path) {
  ViewerState* state = StateOf(viewer);
  if (state == nullptr || !SetViewerPath(state, path)) return kLoadError;
  // The host may offer another viewer for a file known to show no picture;
  // one still on its way counts as loaded.
  return OpenNextViewerFile(state, viewer) == FileVerdict::kUnrenderable ? kLoadError : kLoadOk;
}

}  // namespace

HWND WINAPI ListLoadW(HWND parent, const wchar_t* path, int) {
  try {
    return LoadInNewWindow(parent, path);
  } catch (...) {
    return nullptr;
  }
}

HWND WINAPI ListLoad(HWND parent, const char* path, int showFlags) {
  wchar_t* wide = WidenAnsiPath(path);
  if (wide == nullptr) return nullptr;
  HWND viewer = ListLoadW(parent, wide, showFlags);
  std::free(wide);
  return viewer;
}

int WINAPI ListLoadNextW(HWND, HWND viewer, const wchar_t* path, int) {
  try {
    return LoadInExistingWindow(viewer, path);
  } catch (...) {
    return kLoadError;
  }
}

int WINAPI ListLoadNext(HWND parent, HWND viewer, const char* path, int showFlags) {
  wchar_t* wide = WidenAnsiPath(path);
  if (wide == nullptr) return kLoadError;
  const int result = ListLoadNextW(parent, viewer, wide, showFlags);
  std::free(wide);
  return result;
}

void WINAPI ListCloseWindow(HWND viewer) {
  try {
    DestroyWindow(viewer);
  } catch (...) {
  }
}

void WINAPI ListGetDetectString(char* buffer, int length) {
  if (length <= 0) return;
  // strncpy pads with zeros up to the count, which the host's buffer expects.
  std::strncpy(buffer, kDetectString, size_t(length - 1));
  buffer[length - 1] = '\0';
}

int WINAPI ListSendCommand(HWND viewer, int command, int parameter) {
  try {
    ViewerState* state = StateOf(viewer);
    if (command == kCommandNewParams && state != nullptr && (parameter & kParamFitToWindow) != 0) {
      ResetToFit(state, viewer);
    }
  } catch (...) {
  }
  return 0;
}

void WINAPI ListSetDefaultParams(void* params) {
  try {
    const auto* defaults = static_cast<const DefaultParams*>(params);
    if (defaults != nullptr && defaults->size >= int(sizeof(DefaultParams))) {
      UseSettingsFile(defaults->iniFile);
      UseThumbnailSettings(defaults->iniFile);
    }
  } catch (...) {
  }
}

HBITMAP WINAPI ListGetPreviewBitmapW(const wchar_t* path, int width, int height, char*, int) {
  if (path == nullptr) return nullptr;
  try {
    return RenderThumbnail(path, width, height);
  } catch (...) {
    return nullptr;
  }
}
