// The module entry. The viewer window class lives exactly as long as the
// module: registered by the first successful ListLoadW, removed here when
// the host unloads the plug-in, so that a reload registers it afresh with
// the new module's window procedure.
#include "plugin/module.h"

#include "plugin/window_class.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

HINSTANCE PluginInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) UnregisterViewerClass();
  return TRUE;
}
