// A small top-level window that shows one thumbnail bitmap and deletes it
// when closed.
#pragma once

#include <windows.h>

void ShowThumbnailWindow(HWND owner, HBITMAP thumbnail);
