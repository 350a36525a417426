// The host's main window: it holds one viewer child, keeps it the size of
// its client area, and shows the fit-to-window state the viewer posts.
#pragma once

#include <windows.h>

#include "lister_plugin.h"

// Menu commands of the main window (keys N, W and T in the message loop).
enum HostCommand { kNextFile = 1, kFitToWindow = 2, kShowThumbnail = 3 };

// onCommand receives the menu commands.
HWND CreateHostWindow(int width, int height, bool withMenu, void (*onCommand)(HostCommand));

// The fit state last reported by the viewer: -1 none yet, else 0 or 1.
int LastFitState();
