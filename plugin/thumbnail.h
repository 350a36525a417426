// Thumbnails: the drawing fitted into the host's box on white, drawn within
// the thumbnail's budget and a deadline.
//
// The host asks for thumbnails on any of its threads, many at once, and waits
// for each. Every call reads the file once and hands it to a renderer on
// the caller's own thread, with no thread of ours started for it
// (renderer_pool.h); the call waits up to the deadline and otherwise
// cancels the render and gives no bitmap, so no file holds the host's thread
// longer than that. The deadline is thumbnail_deadline in milliseconds in
// section [dorpane] of the host's settings file, 1500 when not set.
#pragma once

#include <windows.h>

// The settings file the host names (ANSI code page; empty for none).
void UseThumbnailSettings(const char* iniPath);

// A 24-bit top-down DIB section of the fitted size, the caller's to delete;
// null for a null path, a file that cannot be read or drawn, or one not
// drawn by the deadline.
HBITMAP RenderThumbnail(const wchar_t* path, int width, int height);
