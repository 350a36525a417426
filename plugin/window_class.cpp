// Registration of the viewer window class. The atom is the only process-wide
// state of the plug-in; 0 means "not registered".
#include "plugin/window_class.h"

#include "plugin/module.h"
#include "viewer/window_proc.h"

namespace {

ATOM viewerClassAtom = 0;

}  // namespace

ATOM EnsureViewerClass() {
  if (viewerClassAtom != 0) return viewerClassAtom;
  WNDCLASSW windowClass{};
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = ViewerWndProc;
  windowClass.hInstance = PluginInstance();
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = L"dorpane";
  viewerClassAtom = RegisterClassW(&windowClass);
  return viewerClassAtom;
}

void UnregisterViewerClass() {
  if (viewerClassAtom == 0) return;
  UnregisterClassW(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(viewerClassAtom)),
                   PluginInstance());
  viewerClassAtom = 0;
}
