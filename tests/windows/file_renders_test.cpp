// Asynchronous renders of one document on its worker thread: the file read
// once with every sharing mode, a finished render taken once with its ticket
// and its picture and announced by a posted message, the newest request the
// only one whose picture is kept, cancels that end renders the budget would
// let run for minutes, and no thread or handle left once documents close,
// even while their renders still run.
#include "render_client/file_renders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/scaling_families.h"
#include "process_counts.h"
#include "temp_folder.h"

namespace {

// 200 x 100: red left half, the right half transparent.
const char kHalfRed[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
    "<rect width='100' height='100' fill='#ff0000'/></svg>";

constexpr UINT kDone = WM_APP + 7;

// Masks that fan out 64 levels deep: a render the budget ends only after
// minutes of work, so anything sooner is a cancel.
std::string Endless() { return FamilyNamed("mask-fanout").make(16); }

RenderRequest Request(int32_t box, HWND notify = nullptr) {
  return {box, box, kWhiteBackdrop, BudgetClass::kViewer, notify, kDone};
}

// Bytes B, G, R of a pixel of a 24-bit top-down DIB section.
uint32_t PixelAt(HBITMAP bitmap, int x, int y) {
  DIBSECTION dib{};
  if (GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || !dib.dsBm.bmBits) return 0xDEAD;
  const auto* p =
      static_cast<const uint8_t*>(dib.dsBm.bmBits) + y * dib.dsBm.bmWidthBytes + x * 3;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

class RenderRequestsTest : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(RenderRequestsTest, AFinishedRenderIsAnnouncedAndTakenOnce) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  FileRenders* document = OpenFileRenders(folder.Write(L"half.svg", kHalfRed).c_str());
  ASSERT_NE(document, nullptr);
  const uint32_t ticket = RequestRender(document, Request(96, window));
  ASSERT_NE(ticket, 0u);
  ASSERT_TRUE(WaitForRender(document, ticket, INFINITE));

  // Posted before the wait could end.
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, window, kDone, kDone, PM_REMOVE));
  EXPECT_EQ(message.wParam, WPARAM(ticket));

  RenderResult result{};
  ASSERT_TRUE(TakeRender(document, &result));
  EXPECT_EQ(result.ticket, ticket);
  EXPECT_EQ(result.outcome.end, RenderEnd::kDrawn);
  EXPECT_EQ(result.outcome.size.width, 96);
  EXPECT_EQ(result.outcome.size.height, 48);
  EXPECT_EQ(PixelAt(result.bitmap, 10, 24), 0xFF0000u);
  EXPECT_EQ(PixelAt(result.bitmap, 70, 24), 0xFFFFFFu);
  DeleteObject(result.bitmap);
  EXPECT_FALSE(TakeRender(document, &result)) << "a result is taken once";
  CloseFileRenders(document);
  DestroyWindow(window);
}

TEST_F(RenderRequestsTest, OnlyTheNewestRequestsPictureIsKept) {
  FileRenders* document = OpenFileRenders(folder.Write(L"half.svg", kHalfRed).c_str());
  ASSERT_NE(document, nullptr);
  std::vector<uint32_t> tickets;
  for (const int32_t box : {2000, 400, 200, 50}) tickets.push_back(RequestRender(document, Request(box)));
  for (size_t i = 1; i < tickets.size(); ++i) EXPECT_GT(tickets[i], tickets[i - 1]);
  ASSERT_TRUE(WaitForRender(document, tickets.back(), INFINITE));
  for (const uint32_t ticket : tickets) EXPECT_TRUE(WaitForRender(document, ticket, 0));

  RenderResult result{};
  ASSERT_TRUE(TakeRender(document, &result));
  EXPECT_EQ(result.ticket, tickets.back());
  EXPECT_EQ(result.outcome.end, RenderEnd::kDrawn);
  EXPECT_EQ(result.outcome.size.width, 50);
  DeleteObject(result.bitmap);
  EXPECT_FALSE(TakeRender(document, &result));

  // A result not taken before the next request is dropped: from then on
  // only the newest request's result can be taken, whether it is taken at
  // once (nothing, or the newest already) or once it has finished.
  const uint32_t unclaimed = RequestRender(document, Request(60));
  ASSERT_TRUE(WaitForRender(document, unclaimed, INFINITE));
  const uint32_t newest = RequestRender(document, Request(70));
  RenderResult taken{};
  const bool takenAtOnce = TakeRender(document, &taken);
  ASSERT_TRUE(takenAtOnce ||
              (WaitForRender(document, newest, INFINITE) && TakeRender(document, &taken)));
  EXPECT_EQ(taken.ticket, newest) << "only the newest request's result";
  EXPECT_EQ(taken.outcome.size.width, 70);
  DeleteObject(taken.bitmap);
  EXPECT_FALSE(TakeRender(document, &taken));
  CloseFileRenders(document);
}

TEST_F(RenderRequestsTest, ACancelEndsARenderTheBudgetWouldLetRunForMinutes) {
  FileRenders* document = OpenFileRenders(folder.Write(L"endless.svg", Endless()).c_str());
  ASSERT_NE(document, nullptr);
  // Each newer request cancels the one before it; the last is cancelled here.
  std::vector<uint32_t> tickets;
  for (int i = 0; i < 3; ++i) tickets.push_back(RequestRender(document, Request(256)));
  EXPECT_FALSE(WaitForRender(document, tickets.back(), 0));
  EXPECT_FALSE(WaitForRender(document, 0, 0)) << "no request has ticket 0";
  EXPECT_FALSE(WaitForRender(document, tickets.back() + 1, 0)) << "nor one not given yet";
  CancelRender(document);
  for (const uint32_t ticket : tickets) {
    EXPECT_TRUE(WaitForRender(document, ticket, INFINITE)) << ticket;
  }
  // The last one was dropped before it ran (no result) or ended by the flag.
  RenderResult result{};
  const bool ran = TakeRender(document, &result);
  EXPECT_TRUE(!ran || (result.ticket == tickets.back() &&
                       result.outcome.end == RenderEnd::kCancelled && result.bitmap == nullptr));

  // The document takes later requests, and they are cancelled in turn. A
  // request cancelled while it runs says cancelled: a render the budget ended
  // would say failed, one that ran on would say drawn. Whether the worker has
  // taken a request yet cannot be seen from here, so it is given longer each
  // time until one is cancelled while it runs; one still waiting when the
  // cancel came has no result.
  bool cancelledWhileRunning = false;
  for (const DWORD settle : {0, 10, 100, 1000, 5000}) {
    const uint32_t again = RequestRender(document, Request(64));
    ASSERT_NE(again, 0u);
    EXPECT_FALSE(WaitForRender(document, again, settle)) << "the budget allows minutes";
    CancelRender(document);
    ASSERT_TRUE(WaitForRender(document, again, INFINITE));
    if (!TakeRender(document, &result)) continue;
    EXPECT_EQ(result.ticket, again);
    EXPECT_EQ(result.outcome.end, RenderEnd::kCancelled);
    EXPECT_EQ(result.bitmap, nullptr);
    cancelledWhileRunning = true;
    break;
  }
  EXPECT_TRUE(cancelledWhileRunning);
  CloseFileRenders(document);
}

// The wait for a verdict on whether a file is a drawing ends with the render
// of one that is not (which then says failed), and a wait whose bound
// passes leaves the verdict open: it never calls a drawing that is still
// rendering finished, nor a request it does not know anything at all.
TEST_F(RenderRequestsTest, AParseVerdictIsTheEndOfTheRenderOrLeftOpen) {
  constexpr uint32_t kLong = 600000;
  FileRenders* archive =
      OpenFileRenders(folder.Write(L"archive.svg", "PK\3\4 an archive").c_str());
  ASSERT_NE(archive, nullptr);
  const uint32_t failing = RequestRender(archive, Request(96));
  ASSERT_NE(failing, 0u);
  EXPECT_EQ(WaitForParseVerdict(archive, failing, kLong, kLong), ParseVerdict::kFinished);
  RenderResult result{};
  ASSERT_TRUE(TakeRender(archive, &result));
  EXPECT_EQ(result.outcome.end, RenderEnd::kNotADrawing);
  CloseFileRenders(archive);

  FileRenders* endless = OpenFileRenders(folder.Write(L"endless.svg", Endless()).c_str());
  ASSERT_NE(endless, nullptr);
  const uint32_t running = RequestRender(endless, Request(256));
  ASSERT_NE(running, 0u);
  // No time for its parse: open, or a drawing already, never finished.
  EXPECT_NE(WaitForParseVerdict(endless, running, kLong, 0), ParseVerdict::kFinished);
  EXPECT_EQ(WaitForParseVerdict(endless, 0, kLong, kLong), ParseVerdict::kUnknown);
  EXPECT_EQ(WaitForParseVerdict(endless, running + 1, kLong, kLong), ParseVerdict::kUnknown);
  // A renderer may already have said the drawing parsed; once the cancelled
  // render has ended, the verdict is its end.
  CancelRender(endless);
  ASSERT_TRUE(WaitForRender(endless, running, kLong));
  EXPECT_EQ(WaitForParseVerdict(endless, running, kLong, kLong), ParseVerdict::kFinished);
  CloseFileRenders(endless);
}

TEST_F(RenderRequestsTest, ClosingDocumentsLeavesNoThreadOrHandleEvenWhileTheyRender) {
  const std::wstring quick = folder.Write(L"half.svg", kHalfRed);
  const std::wstring endless = folder.Write(L"endless.svg", Endless());
  // Whatever the system sets up for the first render stays; the counts are
  // taken once its worker has gone.
  const int before = ThreadCount();
  FileRenders* first = OpenFileRenders(quick.c_str());
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(WaitForRender(first, RequestRender(first, Request(96)), INFINITE));
  CloseFileRenders(first);
  for (int i = 0; i < 1000 && ThreadCount() > before; ++i) Sleep(10);
  const int threads = ThreadCount();
  const int handles = HandleCount();
  for (int i = 0; i < 40; ++i) {
    FileRenders* document = OpenFileRenders((i % 2 ? endless : quick).c_str());
    ASSERT_NE(document, nullptr);
    if (i % 4 != 3) RequestRender(document, Request(128));
    if (i % 3 == 0) RequestRender(document, Request(64));
    if (i % 5 == 0) {
      const uint32_t ticket = RequestRender(document, Request(32));
      if (i % 2 == 0) WaitForRender(document, ticket, INFINITE);
    }
    CloseFileRenders(document);
    LetThreadsEndIn32Bit(threads);
  }
  EXPECT_TRUE(CountsReturnTo(threads, handles))
      << ThreadCount() << " threads (" << threads << " before), " << HandleCount()
      << " handles (" << handles << " before)";
}

TEST_F(RenderRequestsTest, TheFileIsReadOnceWhateverHolds) {
  EXPECT_EQ(OpenFileRenders(folder.PathOf(L"missing.svg").c_str()), nullptr);
  EXPECT_EQ(OpenFileRenders(folder.Write(L"empty.svg", "").c_str()), nullptr);
  EXPECT_EQ(OpenFileRenders(nullptr), nullptr);
  CloseFileRenders(nullptr);

  // An editor (or a download) holds the file open for writing.
  const std::wstring path = folder.Write(L"held.svg", kHalfRed);
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  FileRenders* document = OpenFileRenders(path.c_str());
  ASSERT_NE(document, nullptr);
  // What happens to the file afterwards changes nothing.
  DWORD written = 0;
  WriteFile(writer, "garbage", 7, &written, nullptr);
  CloseHandle(writer);
  ASSERT_TRUE(DeleteFileW(path.c_str()));

  const uint32_t ticket = RequestRender(document, Request(96));
  ASSERT_TRUE(WaitForRender(document, ticket, INFINITE));
  RenderResult result{};
  ASSERT_TRUE(TakeRender(document, &result));
  EXPECT_EQ(result.outcome.end, RenderEnd::kDrawn);
  EXPECT_EQ(PixelAt(result.bitmap, 10, 24), 0xFF0000u);
  DeleteObject(result.bitmap);
  CloseFileRenders(document);
}

}  // namespace
