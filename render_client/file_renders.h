// Asynchronous renders of one file's drawing, for the viewer and the
// thumbnails: the file is read once when the document opens, and every later
// render (zoom steps, resizes, backgrounds) uses those bytes. A newer request
// cancels the one still running; the caller is told by a posted message when
// a render has finished, or waits for it with a deadline.
//
// A document is used from one thread (the one that opened it); the renders
// run in a renderer process, handed over by a worker thread of ours.
#pragma once

#include <windows.h>

#include <cstdint>

#include "raster/budget_class.h"
#include "raster/composite.h"
#include "raster/render_outcome.h"

struct FileRenders;

// Null when the file cannot be read (missing, locked, too large to hold).
// The file is opened with read, write and delete sharing, so a download in
// progress or a file an editor holds can be shown.
FileRenders* OpenFileRenders(const wchar_t* path);
// Cancels what runs and returns at once; the render's thread lets go of the
// document on its own. Null is allowed.
void CloseFileRenders(FileRenders* document);

struct RenderRequest {
  int32_t boxWidth;
  int32_t boxHeight;
  Backdrop backdrop;
  BudgetClass budgetClass;
  HWND notify;   // gets message with wParam = the request's ticket; may be null
  UINT message;
};

struct RenderResult {
  uint32_t ticket;
  // How it ended (render_outcome.h): kDrawn, kCancelled (a newer request,
  // CancelRender, or the caller's deadline), or why it failed; the fitted
  // size when drawn.
  RenderOutcome outcome;
  HBITMAP bitmap;  // 24-bit top-down DIB section when drawn; the taker owns it
  // How long it took from when a renderer took the request (its start not
  // counted), or from the request when no renderer took it.
  uint32_t milliseconds;
};

// Starts a render and returns its ticket (never 0); an older one still
// running is cancelled. 0 when nothing could be started.
uint32_t RequestRender(FileRenders* document, const RenderRequest& request);
// True when the request with this ticket has finished (in any status) within
// milliseconds.
bool WaitForRender(FileRenders* document, uint32_t ticket, uint32_t milliseconds);

// What a wait learnt of whether the request's file is a drawing.
enum class ParseVerdict : int32_t {
  kFinished,  // the render has ended: TakeRender tells how
  kDrawing,   // the file parsed into a drawing, which is being drawn
  kUnknown,   // neither yet when the wait ended
};
// Waits until the request with this ticket has finished or its file has
// parsed into a drawing: for at most handOverMilliseconds until its parse
// begins (a renderer takes it, which may first have to start), then for at
// most parseMilliseconds of parse from then, or from the call if that is
// later. Only a render that has finished tells that a file failed.
ParseVerdict WaitForParseVerdict(FileRenders* document, uint32_t ticket,
                                 uint32_t handOverMilliseconds, uint32_t parseMilliseconds);
// The finished result of the newest request, once; false when there is none
// (still running, or already taken). Older results are dropped, their
// bitmaps deleted.
bool TakeRender(FileRenders* document, RenderResult* result);
void CancelRender(FileRenders* document);
