// Cursor loading: a function-local static gives the once-only,
// thread-safe first load. The linker's __ImageBase is the start of the
// module this code is linked into, which is its module handle.
#include "viewer/hand_cursors.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

struct HandCursors {
  HCURSOR closed;
  HCURSOR open;
};

const HandCursors& LoadedHandCursors() {
  static const HandCursors cursors = [] {
    const HMODULE module = reinterpret_cast<HMODULE>(&__ImageBase);
    return HandCursors{LoadCursorW(module, MAKEINTRESOURCEW(kHandCursorClosedId)),
                       LoadCursorW(module, MAKEINTRESOURCEW(kHandCursorOpenId))};
  }();
  return cursors;
}

}  // namespace

HCURSOR HandCursorClosed() { return LoadedHandCursors().closed; }
HCURSOR HandCursorOpen() { return LoadedHandCursors().open; }
