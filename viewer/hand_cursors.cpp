// Cursor loading: a function-local static gives the once-only,
// thread-safe first load.
#include "viewer/hand_cursors.h"

#include "viewer/window_proc.h"

namespace {

struct HandCursors {
  HCURSOR closed;
  HCURSOR open;
};

HMODULE CodeModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ViewerWndProc), &module);
  return module;
}

const HandCursors& LoadedHandCursors() {
  static const HandCursors cursors = [] {
    const HMODULE module = CodeModule();
    return HandCursors{LoadCursorW(module, MAKEINTRESOURCEW(kHandCursorClosedId)),
                       LoadCursorW(module, MAKEINTRESOURCEW(kHandCursorOpenId))};
  }();
  return cursors;
}

}  // namespace

HCURSOR HandCursorClosed() { return LoadedHandCursors().closed; }
HCURSOR HandCursorOpen() { return LoadedHandCursors().open; }
