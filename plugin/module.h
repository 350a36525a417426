// The plug-in's own module: its instance handle, for the window class and
// the windows it creates.
#pragma once

#include <windows.h>

// The instance of the DLL this code is linked into (not the host's).
HINSTANCE PluginInstance();
