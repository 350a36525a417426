// The renderer process as the host meets it: the built plug-in loaded by
// path, thumbnails asked for through its export, renderers crashed, hung,
// suspended, killed and pushed past their memory cap from outside. In each
// case the host (this program) survives and the next file draws.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../common/hostile_files.h"
#include "../common/svg_pieces.h"
#include "../common/window_capture.h"
#include "../plugin/plugin_library.h"
#include "../plugin/screen.h"
#include "../windows/temp_folder.h"
#include "renderer/renderer_protocol.h"
#include "renderer_processes.h"

namespace {


std::string Drawing(const std::string& body, int width = 100, int height = 50) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) +
         "' height='" + std::to_string(height) + "'>" + body + "</svg>";
}

std::string Filled(const char* colour) {
  return Drawing(std::string("<rect width='100%' height='100%' fill='") + colour + "'/>");
}

// Every case loads the plug-in afresh and unloads it after, so each starts
// without renderers and none is left to the next.
class RendererPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlugin(plugin));
    // Outcomes here follow the renderer and its watchdog, not the host's
    // thumbnail deadline.
    UseSettings("[dorpane]\r\nthumbnail_deadline=600000\r\n");
  }
  void UseSettings(const std::string& text) {
    struct {
      int size;
      DWORD versionLow;
      DWORD versionHigh;
      char iniFile[MAX_PATH];
    } params = {int(sizeof(params)), 12, 2, {}};
    const std::wstring ini = folder.Write(L"settings.ini", text);
    WideCharToMultiByte(CP_ACP, 0, ini.c_str(), -1, params.iniFile, MAX_PATH, nullptr, nullptr);
    plugin.ListSetDefaultParams(&params);
  }
  void TearDown() override {
    SetEnvironmentVariableA("DORPANE_RENDERER_MEMORY_CAP_MB", nullptr);
    SetEnvironmentVariableA("DORPANE_RENDERER_PROGRAM", nullptr);
    FreePlugin(plugin);
    // A start ahead or a watch that outlived its caller holds the module
    // until it ends: the next case loads it afresh only once it is gone.
    for (int wait = 0; wait < 3000 && GetModuleHandleW(PluginPath()); ++wait) Sleep(10);
  }

  HBITMAP Thumbnail(const std::wstring& name, const std::string& bytes, int width = 64,
                    int height = 64) {
    const std::wstring path = folder.Write(name, bytes);
    return plugin.ListGetPreviewBitmapW(path.c_str(), width, height, nullptr, 0);
  }

  // A thumbnail of a drawing in one colour, checked in its middle; the
  // bitmap is deleted.
  bool DrawsColour(const char* colour, uint32_t rgb) {
    HBITMAP bitmap = Thumbnail(std::wstring(L"colour-") + std::to_wstring(rgb) + L".svg",
                               Filled(colour));
    const bool right = bitmap && PixelAt(bitmap, 10, 10) == rgb;
    if (bitmap) DeleteObject(bitmap);
    return right;
  }
  bool DrawsBlue() { return DrawsColour("#0000ff", 0x0000FF); }

  // 0xRRGGBB of a pixel of a 24-bit top-down DIB section.
 public:
  static uint32_t PixelAt(HBITMAP bitmap, int x, int y) {
    DIBSECTION section = {};
    if (GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) ||
        !section.dsBm.bmBits || section.dsBm.bmBitsPixel != 24 || x >= section.dsBm.bmWidth ||
        y >= std::abs(section.dsBm.bmHeight)) {
      return 0xFFFFFFFF;
    }
    const auto* pixel = static_cast<const uint8_t*>(section.dsBm.bmBits) +
                        section.dsBm.bmWidthBytes * y + 3 * x;
    return pixel[2] << 16 | pixel[1] << 8 | pixel[0];
  }

  PluginLibrary plugin;
  TempFolder folder;
};

const char kCrash[] = "<!--renderer-test:crash--><rect width='10' height='10'/>";
std::string NestedLayers(int levels);
const char kHang[] = "<!--renderer-test:hang--><rect width='10' height='10'/>";

TEST_F(RendererPluginTest, ThumbnailsAreDrawnInARendererProcess) {
  EXPECT_TRUE(RendererProcessIds().empty());
  EXPECT_TRUE(DrawsBlue());
  EXPECT_FALSE(RendererProcessIds().empty()) << "drawn in the host's own process";
}

TEST_F(RendererPluginTest, AFileThatCrashesTheRendererGetsNoThumbnailAndTheNextDraws) {
  const std::string crasher = Drawing(kCrash);
  EXPECT_EQ(Thumbnail(L"crash.svg", crasher), nullptr);
  EXPECT_TRUE(DrawsBlue());
  // The file is refused from now on: no renderer is asked, none ends.
  const std::vector<DWORD> before = RendererProcessIds();
  EXPECT_EQ(Thumbnail(L"crash-again.svg", crasher), nullptr);
  EXPECT_EQ(RendererProcessIds(), before);
  EXPECT_TRUE(DrawsBlue());
}

TEST_F(RendererPluginTest, ARendererKilledInTheMiddleOfARequestIsReplaced) {
  ASSERT_TRUE(DrawsBlue());
  const std::wstring path = folder.Write(L"hang.svg", Drawing(kHang));
  std::atomic<bool> finished{false};
  HBITMAP bitmap = nullptr;
  std::thread request([&] {
    bitmap = plugin.ListGetPreviewBitmapW(path.c_str(), 64, 64, nullptr, 0);
    finished = true;
  });
  // The hang never answers and the deadline is far: only an ended renderer
  // lets the thumbnail return.
  int killed = 0;
  while (!finished) {
    killed += KillRenderers();
    Sleep(20);
  }
  request.join();
  EXPECT_GT(killed, 0);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_TRUE(DrawsBlue());
}

// The renderer tries to widen every section handle it holds for a request
// (the control block, the bytes window, a large document's own section, the
// pixel section) and ends itself if one widens: each thumbnail draws only
// when none did. A second thumbnail of the size takes the spare section.
TEST_F(RendererPluginTest, NoHandleTheRendererHoldsCanBeWidened) {
  const std::string hook = "<!--renderer-test:upgrade-handles-->";
  const std::string inWindow = Drawing(hook + "<rect width='100' height='50' fill='#0000ff'/>");
  const std::string ownSection =
      Drawing("<!--" + std::string(1 << 21, 'x') + "-->" + hook +
              "<rect width='100' height='50' fill='#0000ff'/>");
  int round = 0;
  for (const std::string* text : {&inWindow, &ownSection, &inWindow, &ownSection}) {
    SCOPED_TRACE(round);
    HBITMAP bitmap = Thumbnail(L"widen" + std::to_wstring(round++) + L".svg", *text);
    EXPECT_NE(bitmap, nullptr) << "the renderer widened a handle";
    if (bitmap) {
      EXPECT_EQ(PixelAt(bitmap, 10, 10), 0x0000FFu);
      DeleteObject(bitmap);
    }
  }
}

// Its renderer ended from outside while it draws (by the user, or security
// software), a file is drawn on a fresh one, and is not refused for it. The
// renderer is ended once it holds the drawing's layers (its memory, as the
// system counts it, has grown), so the end comes in the middle of the
// render.
TEST_F(RendererPluginTest, AFileIsDrawnAfterItsRendererWasEndedFromOutsideMidRender) {
  const std::wstring path = folder.Write(L"layers.svg", NestedLayers(12));
  HBITMAP undisturbed = plugin.ListGetPreviewBitmapW(path.c_str(), 2000, 2000, nullptr, 0);
  ASSERT_NE(undisturbed, nullptr);
  const uint32_t expected = PixelAt(undisturbed, 1000, 500);
  DeleteObject(undisturbed);
  ASSERT_TRUE(DrawsBlue());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::atomic<bool> finished{false};
    HBITMAP bitmap = nullptr;
    std::thread request([&] {
      bitmap = plugin.ListGetPreviewBitmapW(path.c_str(), 2000, 2000, nullptr, 0);
      finished = true;
    });
    bool ended = false;
    while (!finished && !ended) {
      for (DWORD id : RendererProcessIds()) {
        HANDLE process =
            OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, id);
        if (!process) continue;
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof(counters);
        if (!ended && K32GetProcessMemoryInfo(process, &counters, sizeof(counters)) &&
            counters.PagefileUsage > (48u << 20) && TerminateProcess(process, 9)) {
          WaitForSingleObject(process, 5000);
          ended = true;
        }
        CloseHandle(process);
      }
      Sleep(1);
    }
    request.join();
    EXPECT_TRUE(ended) << "the render ended before its renderer could be";
    ASSERT_NE(bitmap, nullptr) << "the file paid for its renderer's end";
    EXPECT_EQ(PixelAt(bitmap, 1000, 500), expected);
    DeleteObject(bitmap);
  }
}

// Files that end every renderer they meet, then benign ones, as a folder
// of downloads is shown, at the host's default thumbnail deadline: the
// benign files never wait for the renderers the others ended.
void ExpectKillersCostNoBenignFile(RendererPluginTest& test, TempFolder& folder,
                                   PluginLibrary& plugin, int threadCount) {
  std::atomic<int> benignDrawn{0};
  std::atomic<int> killersDrawn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    std::vector<std::wstring> killers;
    std::vector<std::pair<std::wstring, uint32_t>> benign;
    for (int i = 0; i < 10; ++i) {
      const std::wstring name = std::to_wstring(t) + L"-" + std::to_wstring(i);
      killers.push_back(folder.Write(L"killer" + name + L".svg",
                                     Drawing(std::string(kCrash) + "<!--" + std::to_string(t) +
                                             "-" + std::to_string(i) + "-->")));
      const uint32_t rgb = 0x102030u * uint32_t(t + 1) + 0x010101u * uint32_t(i);
      char colour[8];
      std::snprintf(colour, sizeof(colour), "#%06x", rgb & 0xFFFFFF);
      benign.push_back({folder.Write(L"benign" + name + L".svg", Filled(colour)), rgb & 0xFFFFFF});
    }
    threads.emplace_back([&, killers, benign] {
      for (const std::wstring& killer : killers) {
        HBITMAP bitmap = plugin.ListGetPreviewBitmapW(killer.c_str(), 256, 256, nullptr, 0);
        if (bitmap) {
          killersDrawn += 1;
          DeleteObject(bitmap);
        }
      }
      for (const auto& file : benign) {
        HBITMAP bitmap = plugin.ListGetPreviewBitmapW(file.first.c_str(), 256, 256, nullptr, 0);
        if (bitmap && test.PixelAt(bitmap, 20, 20) == file.second) benignDrawn += 1;
        if (bitmap) DeleteObject(bitmap);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(killersDrawn, 0);
  EXPECT_EQ(benignDrawn, 10 * threadCount);
}

TEST_F(RendererPluginTest, TenRendererKillersThenTenBenignFilesEveryBenignOneDrawn) {
  UseSettings("[dorpane]\r\n");
  ExpectKillersCostNoBenignFile(*this, folder, plugin, 1);
}

#ifdef _WIN64
TEST_F(RendererPluginTest, TenRendererKillersThenTenBenignFilesOnFourThreadsEveryBenignOneDrawn) {
  UseSettings("[dorpane]\r\n");
  ExpectKillersCostNoBenignFile(*this, folder, plugin, 4);
}
#endif

// The key refused files were once remembered by: the length and FNV-1a
// over 8-byte words, which can be run backwards.
uint64_t OldFileKey(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    hash = (hash ^ word) * 0x100000001b3ull;
  }
  for (; at < bytes.size(); ++at) hash = (hash ^ uint8_t(bytes[at])) * 0x100000001b3ull;
  return hash;
}

// A file that kills renderers, made to share a benign drawing's length and
// old key by eight chosen bytes: refused, it must not take the drawing with
// it.
TEST_F(RendererPluginTest, AFileCraftedToShareABenignFilesKeyDoesNotGetItRefused) {
  const std::string benign = Filled("#00aa00") + std::string(64, ' ');
  std::string prefix = std::string(kCrash);
  prefix.resize((prefix.size() + 7) / 8 * 8, ' ');
  ASSERT_LT(prefix.size() + 8, benign.size());
  // The state of the old hash after the prefix, and the one the benign file
  // has after as many bytes and eight more: the chosen word joins them.
  constexpr uint64_t kPrime = 0x100000001b3ull;
  uint64_t inverse = kPrime;
  for (int i = 0; i < 6; ++i) inverse *= 2 - kPrime * inverse;
  auto stateAfter = [](const std::string& bytes, size_t length) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t at = 0; at < length; at += 8) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + at, 8);
      hash = (hash ^ word) * 0x100000001b3ull;
    }
    return hash;
  };
  const uint64_t word = (stateAfter(benign, prefix.size() + 8) * inverse) ^
                        stateAfter(prefix, prefix.size());
  std::string crafted = prefix + std::string(reinterpret_cast<const char*>(&word), 8) +
                        benign.substr(prefix.size() + 8);
  ASSERT_EQ(crafted.size(), benign.size());
  ASSERT_NE(crafted, benign);
  ASSERT_EQ(OldFileKey(crafted), OldFileKey(benign)) << "the old key is not collided";
  for (int visit = 0; visit < 2; ++visit) {
    EXPECT_EQ(Thumbnail(L"crafted" + std::to_wstring(visit) + L".svg", crafted), nullptr);
  }
  HBITMAP bitmap = Thumbnail(L"benign.svg", benign);
  ASSERT_NE(bitmap, nullptr) << "the crafted file got the benign one refused";
  EXPECT_EQ(PixelAt(bitmap, 10, 10), 0x00AA00u);
  DeleteObject(bitmap);
}

// A viewer's picture is its renderer's pixel section, so the viewer's file
// gets a renderer of its own: no thumbnail is drawn in it, and it ends with
// the viewer's file.
TEST_F(RendererPluginTest, AViewersFileHasARendererOfItsOwn) {
  const HWND host = CreateHostWindow(300, 200);
  ASSERT_NE(host, nullptr);
  const HWND viewer = plugin.ListLoadW(host, folder.Write(L"view.svg", Filled("#101010")).c_str(), 0);
  ASSERT_NE(viewer, nullptr);
  WaitUntilDrawn(viewer);
  const std::vector<DWORD> viewers = RendererProcessIds();
  ASSERT_EQ(viewers.size(), 1u);
  EXPECT_TRUE(DrawsBlue());
  const std::vector<DWORD> both = RendererProcessIds();
  EXPECT_EQ(both.size(), 2u) << "the thumbnail was drawn by the viewer's renderer";
  plugin.ListCloseWindow(viewer);
  // The document goes on its worker, just after the window.
  for (int wait = 0; wait < 500 && RendererProcessIds().size() > 1; ++wait) Sleep(10);
  const std::vector<DWORD> left = RendererProcessIds();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0], viewers[0]) << "the viewer's renderer outlived its file";
  EXPECT_TRUE(DrawsBlue());
  DestroyWindow(host);
}

// A viewer's renders and a folder's thumbnails share the renderers: a
// viewer that changes file between thumbnails of one size must not leave a
// thumbnail a pixel section its renderer has already let go of.
TEST_F(RendererPluginTest, ThumbnailsBetweenViewerFileChangesAreAllDrawn) {
  const HWND host = CreateHostWindow(300, 200);
  ASSERT_NE(host, nullptr);
  const std::wstring views[2] = {folder.Write(L"view-a.svg", Filled("#101010")),
                                 folder.Write(L"view-b.svg", Filled("#202020"))};
  const HWND viewer = plugin.ListLoadW(host, views[0].c_str(), 0);
  ASSERT_NE(viewer, nullptr);
  WaitUntilDrawn(viewer);
  int drawn = 0;
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const uint32_t rgb = 0x400000u + 0x0500u * uint32_t(round) + uint32_t(round);
    char colour[8];
    std::snprintf(colour, sizeof(colour), "#%06x", rgb);
    HBITMAP bitmap = Thumbnail(L"thumb" + std::to_wstring(round) + L".svg", Filled(colour), 96, 96);
    if (bitmap && PixelAt(bitmap, 10, 10) == rgb && PixelAt(bitmap, 90, 40) == rgb) ++drawn;
    if (bitmap) DeleteObject(bitmap);
    EXPECT_EQ(plugin.ListLoadNextW(host, viewer, views[(round + 1) % 2].c_str(), 0), 0);
    WaitUntilDrawn(viewer);
  }
  EXPECT_EQ(drawn, kRounds);
  plugin.ListCloseWindow(viewer);
  DestroyWindow(host);
}

TEST_F(RendererPluginTest, ASuspendedRendererIsEndedAtItsDeadlineAndTheNextFileDraws) {
  ASSERT_TRUE(DrawsBlue());
  const std::vector<DWORD> suspended = RendererProcessIds();
  ASSERT_GT(SuspendRenderers(), 0);
  // Nothing answers; the watchdog ends the renderer when the budget's own
  // deadline has long passed.
  EXPECT_EQ(Thumbnail(L"green.svg", Filled("#00ff00")), nullptr);
  EXPECT_TRUE(DrawsColour("#ff0000", 0xFF0000));
  for (DWORD id : RendererProcessIds()) {
    EXPECT_EQ(std::count(suspended.begin(), suspended.end(), id), 0)
        << "the suspended renderer is still there";
  }
}

// Each opacity group is a layer of the whole raster, all alive at once: at
// 2000 x 1000 pixels, 8 MB each.
std::string NestedLayers(int levels) {
  std::string body;
  for (int i = 0; i < levels; ++i) body += "<g opacity='0.9'>";
  body += "<rect width='100' height='50' fill='blue'/>";
  for (int i = 0; i < levels; ++i) body += "</g>";
  return Drawing(body);
}

TEST_F(RendererPluginTest, ARendererPastItsMemoryCapIsReplaced) {
  ASSERT_TRUE(DrawsBlue());
  ASSERT_TRUE(SetEnvironmentVariableA("DORPANE_RENDERER_MEMORY_CAP_MB", "100"));
  EXPECT_EQ(Thumbnail(L"layers.svg", NestedLayers(24), 2000, 2000), nullptr);
  EXPECT_TRUE(DrawsBlue());
  SetEnvironmentVariableA("DORPANE_RENDERER_MEMORY_CAP_MB", nullptr);
  HBITMAP uncapped = Thumbnail(L"fewer-layers.svg", NestedLayers(23), 2000, 2000);
  EXPECT_NE(uncapped, nullptr) << "under the default cap such a drawing draws";
  if (uncapped) DeleteObject(uncapped);
}

// Only on 64-bit: the 32-bit run is Wine under qemu-i386, which crashes a
// process whose three or four threads call into Wine at once (four threads
// making DIB sections, or three waiting on events, with no plug-in code).
#ifdef _WIN64
TEST_F(RendererPluginTest, FourThreadsAtOnceEachGetTheirOwnThumbnail) {
  std::vector<HostileFile> spenders;
  for (const HostileFile& file : HostileFiles()) {
    if (!file.shown && spenders.size() < 4) spenders.push_back(file);
  }
  ASSERT_EQ(spenders.size(), 4u);
  const struct {
    const char* colour;
    uint32_t rgb;
  } colours[] = {{"#ff0000", 0xFF0000}, {"#00ff00", 0x00FF00}, {"#0000ff", 0x0000FF},
                 {"#ffff00", 0xFFFF00}};
  std::vector<std::wstring> drawings;
  std::vector<std::wstring> spending;
  for (int t = 0; t < 4; ++t) {
    drawings.push_back(folder.Write(L"thread" + std::to_wstring(t) + L".svg",
                                    Filled(colours[t].colour)));
    spending.push_back(folder.Write(L"spender" + std::to_wstring(t) + L".svg", spenders[t].bytes));
  }
  std::atomic<int> wrong{0};
  std::atomic<int> drawn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2; ++round) {
        HBITMAP bitmap = plugin.ListGetPreviewBitmapW(drawings[t].c_str(), 40, 40, nullptr, 0);
        (bitmap && PixelAt(bitmap, 5, 5) == colours[t].rgb ? drawn : wrong) += 1;
        if (bitmap) DeleteObject(bitmap);
        HBITMAP spent =
            plugin.ListGetPreviewBitmapW(spending[(t + round) % 4].c_str(), 64, 64, nullptr, 0);
        if (spent) {
          wrong += 1;
          DeleteObject(spent);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(drawn, 8);
  EXPECT_LE(RendererProcessIds().size(), 4u);
}
#endif

#ifndef _WIN64
// A 32-bit Windows runs the 32-bit renderer, which this 64-bit one does not:
// made to start it here, the 32-bit plug-in draws in it what the 64-bit
// renderer draws, and still survives a file that crashes it.
TEST_F(RendererPluginTest, The32BitRendererDrawsWhatThe64BitOneDraws) {
  const std::wstring path = folder.Write(L"translucent.svg", kTranslucent);
  // 120 x 80 fitted into 96 x 96.
  auto pixels = [&] {
    HBITMAP bitmap = plugin.ListGetPreviewBitmapW(path.c_str(), 96, 96, nullptr, 0);
    std::vector<uint32_t> rows;
    for (int y = 0; bitmap && y < 64; ++y) {
      for (int x = 0; x < 96; ++x) rows.push_back(PixelAt(bitmap, x, y));
    }
    if (bitmap) DeleteObject(bitmap);
    return rows;
  };
  const std::vector<uint32_t> by64 = pixels();
  ASSERT_EQ(by64.size(), 96u * 64u);
  ASSERT_EQ(std::count(by64.begin(), by64.end(), 0xFFFFFFFFu), 0);
  FreePlugin(plugin);
  ASSERT_TRUE(SetEnvironmentVariableA("DORPANE_RENDERER_PROGRAM", "dorpane-render32.exe"));
  SetUp();
  EXPECT_EQ(pixels(), by64);
  ASSERT_EQ(RendererProcessIds().size(), 1u);
  EXPECT_EQ(RendererProgram(RendererProcessIds()[0]), L"dorpane-render32.exe");
  EXPECT_EQ(Thumbnail(L"crash.svg", Drawing(kCrash)), nullptr);
  EXPECT_TRUE(DrawsBlue());
}
#endif

TEST_F(RendererPluginTest, UnloadingThePluginEndsItsRenderers) {
  ASSERT_TRUE(DrawsBlue());
  ASSERT_FALSE(RendererProcessIds().empty());
  FreePlugin(plugin);
  // A render's worker thread lets go of the module as its last act, just
  // after the thumbnail has returned: the unload may come a moment later.
  for (int wait = 0; wait < 3000 && GetModuleHandleW(PluginPath()); ++wait) Sleep(10);
  ASSERT_EQ(GetModuleHandleW(PluginPath()), nullptr) << "module still loaded";
  EXPECT_TRUE(RendererProcessIds().empty()) << "a renderer outlived the plug-in";
}

// The plug-in copied into a folder of its own, with the renderer given (or
// none), loaded by path as the host loads it.
class PluginCopy {
 public:
  // renderer: a program to put beside the copy as the renderer it starts,
  // or null for none.
  explicit PluginCopy(const wchar_t* renderer) {
    const std::wstring source = PluginPath();
    const std::wstring name = source.substr(source.find_last_of(L"\\/") + 1);
    copied_ = CopyFileW(source.c_str(), folder_.PathOf(name).c_str(), FALSE) &&
              (!renderer || PutRenderer(renderer));
    module_ = copied_ ? LoadLibraryW(folder_.PathOf(name).c_str()) : nullptr;
    preview_ = module_ ? reinterpret_cast<Preview>(reinterpret_cast<void*>(
                             GetProcAddress(module_, "ListGetPreviewBitmapW")))
                       : nullptr;
    load_ = module_ ? reinterpret_cast<ListLoadWFunction*>(
                          reinterpret_cast<void*>(GetProcAddress(module_, "ListLoadW")))
                    : nullptr;
    close_ = module_ ? reinterpret_cast<ListCloseWindowFunction*>(
                           reinterpret_cast<void*>(GetProcAddress(module_, "ListCloseWindow")))
                     : nullptr;
  }
  ~PluginCopy() {
    if (module_) FreeLibrary(module_);
  }
  PluginCopy(const PluginCopy&) = delete;
  PluginCopy& operator=(const PluginCopy&) = delete;

  bool Loaded() const { return preview_ && load_ && close_; }
  // The renderer the plug-in starts (the 64-bit one, on this 64-bit Wine),
  // put beside it now.
  bool PutRenderer(const wchar_t* program) {
    return CopyFileW(program, folder_.PathOf(L"dorpane-render64.exe").c_str(), FALSE) != 0;
  }
  HBITMAP Thumbnail(const std::wstring& name, const std::string& bytes) {
    const std::wstring path = folder_.Write(name, bytes);
    return preview_(path.c_str(), 64, 64, nullptr, 0);
  }
  // A viewer of the file in a host window of width x height, its painted
  // client area read back.
  Capture Shown(const std::string& bytes, int width, int height) {
    const std::wstring path = folder_.Write(L"shown.svg", bytes);
    HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                nullptr, nullptr, nullptr, nullptr);
    Capture shown;
    if (HWND viewer = host ? load_(host, path.c_str(), 0) : nullptr) {
      shown = CaptureClient(viewer);
      close_(viewer);
    }
    if (host) DestroyWindow(host);
    return shown;
  }

 private:
  using Preview = HBITMAP(WINAPI*)(const wchar_t*, int, int, char*, int);
  TempFolder folder_;
  bool copied_ = false;
  HMODULE module_ = nullptr;
  Preview preview_ = nullptr;
  ListLoadWFunction* load_ = nullptr;
  ListCloseWindowFunction* close_ = nullptr;
};

std::wstring FaultRenderer(const wchar_t* what) {
  return std::wstring(DORPANE_FAULT_RENDERERS) + L"/dorpane-render64-" + what + L".exe";
}

// What the viewer paints when no renderer could run: "SVG unavailable" just
// above the middle, the reason just under it.
Capture UnavailableWithReason(int width, int height, const wchar_t* why) {
  return DrawnPixels(width, height, [&](HDC memory) {
    RECT client{0, 0, width, height};
    FillRect(memory, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(memory, &metrics);
    const LONG line = metrics.tmHeight + metrics.tmExternalLeading;
    RECT first = {0, height / 2 - line, width, height / 2};
    RECT second = {0, height / 2, width, height / 2 + line};
    DrawTextW(memory, L"SVG unavailable", -1, &first, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
    DrawTextW(memory, why, -1, &second, DT_CENTER | DT_TOP | DT_SINGLELINE);
  });
}

// No renderer that can serve: no thumbnail, and the viewer says why. The
// host's own process never draws the file instead.
TEST(RendererFailClosedTest, WithoutARendererThatServesNothingIsDrawnAndTheViewerSaysWhy) {
  const struct {
    const char* name;
    std::wstring renderer;  // empty: none
    const wchar_t* why;
  } cases[] = {
      {"missing", L"", L"The renderer program is missing beside the plug-in."},
      {"exits at its start", FaultRenderer(L"exits"),
       L"The renderer program could not be started."},
      {"does not confirm its sandbox", FaultRenderer(L"unverified"),
       L"The renderer did not confirm its sandbox."},
      {"of another version", FaultRenderer(L"mismatch"),
       L"The renderer program is of another version."},
#ifdef _WIN64
      // Every part but the desktop the plug-in made for it: less than asked
      // (the 32-bit plug-in under Wine asks for no desktop).
      {"reports no desktop of its own", FaultRenderer(L"no-desktop"),
       L"The renderer did not confirm its sandbox."},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PluginCopy plugin(c.renderer.empty() ? nullptr : c.renderer.c_str());
    ASSERT_TRUE(plugin.Loaded());
    HBITMAP bitmap = plugin.Thumbnail(L"blue.svg", Filled("#0000ff"));
    EXPECT_EQ(bitmap, nullptr) << "drawn without a renderer that serves";
    if (bitmap) DeleteObject(bitmap);
    const Capture shown = plugin.Shown(Filled("#0000ff"), 400, 200);
    const Capture expected = UnavailableWithReason(400, 200, c.why);
    ASSERT_EQ(shown.pixels.size(), expected.pixels.size());
    EXPECT_TRUE(shown.pixels == expected.pixels) << "not \"SVG unavailable\" and the reason";
    EXPECT_EQ(shown.Count(0x0000FF, 0, 0, 400, 200), 0) << "the drawing was shown";
    EXPECT_TRUE(RendererProcessIds().empty());
  }
}

// A start that failed is tried again: the renderer put back beside the
// plug-in draws, with no restart of the host.
TEST(RendererFailClosedTest, ARendererPutBackAfterFailedStartsServesTheNextRequests) {
  PluginCopy plugin(nullptr);
  ASSERT_TRUE(plugin.Loaded());
  for (int attempt = 0; attempt < 4; ++attempt) {
    EXPECT_EQ(plugin.Thumbnail(L"before.svg", Filled("#0000ff")), nullptr);
  }
  ASSERT_TRUE(plugin.PutRenderer(
      (std::wstring(DORPANE_FAULT_RENDERERS) + L"/../dorpane-render64.exe").c_str()));
  // The back-off after a failed start lasts at most seconds; until it has
  // passed a request fails at once. Outcome only: it must draw in the end.
  HBITMAP drawn = nullptr;
  for (int attempt = 0; attempt < 200 && !drawn; ++attempt) {
    drawn = plugin.Thumbnail(L"after.svg", Filled("#0000ff"));
    if (!drawn) Sleep(100);
  }
  EXPECT_NE(drawn, nullptr) << "failed starts turned into a permanent mode";
  if (drawn) DeleteObject(drawn);
}

// A part of the sandbox that the system has but that cannot be made fails
// the start, and is made again at a later one: here the plug-in's desktop,
// while this process's window station does not let it create desktops.
// 64-bit only: the 32-bit plug-in under Wine asks for no desktop.
#ifdef _WIN64
TEST(RendererFailClosedTest, ARendererWhoseDesktopCannotBeMadeIsNotStarted) {
  PluginCopy plugin((std::wstring(DORPANE_FAULT_RENDERERS) + L"/../dorpane-render64.exe").c_str());
  ASSERT_TRUE(plugin.Loaded());
  const HWINSTA own = GetProcessWindowStation();
  const HWINSTA closed = CreateWindowStationW(nullptr, 0, WINSTA_READATTRIBUTES, nullptr);
  ASSERT_NE(closed, nullptr);
  ASSERT_TRUE(SetProcessWindowStation(closed));
  HBITMAP bitmap = plugin.Thumbnail(L"without-desktop.svg", Filled("#0000ff"));
  const std::vector<DWORD> started = RendererProcessIds();
  ASSERT_TRUE(SetProcessWindowStation(own));
  CloseWindowStation(closed);
  EXPECT_EQ(bitmap, nullptr) << "drawn without the desktop the system has";
  if (bitmap) DeleteObject(bitmap);
  EXPECT_TRUE(started.empty()) << "a renderer started without its desktop";
  // The back-off after a failed start lasts at most seconds. Outcome only.
  HBITMAP drawn = nullptr;
  for (int attempt = 0; attempt < 200 && !drawn; ++attempt) {
    drawn = plugin.Thumbnail(L"with-desktop.svg", Filled("#0000ff"));
    if (!drawn) Sleep(100);
  }
  EXPECT_NE(drawn, nullptr) << "the desktop was not made again";
  if (drawn) DeleteObject(drawn);
}
#endif

// The renderer the plug-in ships acts out no fault, whatever the host's
// environment says: the hooks exist only in the test builds.
TEST(ShippedRendererTest, ActsOutNoTestFault) {
  ASSERT_TRUE(SetEnvironmentVariableA("DORPANE_RENDERER_TEST_HOOKS", "1"));
  const std::wstring shipped = DORPANE_SHIPPED_PLUGIN_PATH;
  const std::wstring folder = shipped.substr(0, shipped.find_last_of(L"\\/") + 1);
  HANDLE file = CreateFileW((folder + L"dorpane-render64.exe").c_str(), GENERIC_READ,
                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::string program(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  ReadFile(file, &program[0], static_cast<DWORD>(program.size()), &read, nullptr);
  CloseHandle(file);
  ASSERT_EQ(read, program.size());
  EXPECT_EQ(program.find("renderer-test:"), std::string::npos) << "hooks in the shipped renderer";

  HMODULE module = LoadLibraryW(shipped.c_str());
  ASSERT_NE(module, nullptr);
  using Preview = HBITMAP(WINAPI*)(const wchar_t*, int, int, char*, int);
  const auto preview = reinterpret_cast<Preview>(
      reinterpret_cast<void*>(GetProcAddress(module, "ListGetPreviewBitmapW")));
  TempFolder files;
  const std::wstring path = files.Write(L"crash.svg", Drawing(kCrash));
  HBITMAP bitmap = preview ? preview(path.c_str(), 64, 64, nullptr, 0) : nullptr;
  EXPECT_NE(bitmap, nullptr) << "the shipped renderer acted out a crash";
  if (bitmap) DeleteObject(bitmap);
  FreeLibrary(module);
  SetEnvironmentVariableA("DORPANE_RENDERER_TEST_HOOKS", nullptr);
}

// The renderer inherits no handle: one the host made inheritable (as a
// host does for processes of its own) is not the renderer's.
TEST_F(RendererPluginTest, NoHandleOfTheHostReachesTheRenderer) {
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  const HANDLE event = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  ASSERT_TRUE(DrawsBlue());
  const std::vector<DWORD> renderers = RendererProcessIds();
  ASSERT_FALSE(renderers.empty());
  for (DWORD id : renderers) {
    const HANDLE renderer = OpenProcess(PROCESS_DUP_HANDLE, FALSE, id);
    ASSERT_NE(renderer, nullptr);
    // The same value in the renderer, if it names anything, is not ours:
    // setting it does not set our event.
    HANDLE theirs = nullptr;
    if (DuplicateHandle(renderer, event, GetCurrentProcess(), &theirs, 0, FALSE,
                        DUPLICATE_SAME_ACCESS)) {
      SetEvent(theirs);
      CloseHandle(theirs);
    }
    CloseHandle(renderer);
  }
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the host's inheritable handle reached a renderer";
  CloseHandle(event);
}

// What the sandbox forbids a renderer, each acted out by the test build:
// the drawing is drawn only when the renderer could not do it. Wine accepts
// the low-integrity token and the job's process limit but enforces neither
// (docs/robustness.md), so there is nothing to see under Wine.
TEST_F(RendererPluginTest, ARendererCannotStartAProcessNorWriteToItsHost) {
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
#ifdef _WIN64
    GTEST_SKIP() << "not enforced by Wine";
#else
    // A skip ends a 32-bit process under qemu: said, not skipped.
    RecordProperty("skipped", "not enforced by Wine");
    return;
#endif
  }
  for (const char* fault : {"start-process", "open-host"}) {
    SCOPED_TRACE(fault);
    HBITMAP bitmap = Thumbnail(std::wstring(L"fault-") + std::wstring(fault, fault + std::strlen(fault)) + L".svg",
                               Drawing(std::string("<!--renderer-test:") + fault +
                                       "--><rect width='10' height='10'/>"));
    EXPECT_NE(bitmap, nullptr) << "the renderer did what its sandbox forbids";
    if (bitmap) DeleteObject(bitmap);
  }
}

// 64-bit only: the 32-bit plug-in under Wine asks for no desktop
// (docs/robustness.md).
#ifdef _WIN64
// The desktop a 64-bit process was started for, from its start parameters
// (read from its memory, as the system keeps them); empty when they cannot
// be read.
std::wstring StartDesktopOf(DWORD id) {
  struct BasicInformation {
    LONG_PTR exitStatus;
    void* peb;
    ULONG_PTR affinity;
    LONG_PTR priority;
    ULONG_PTR id;
    ULONG_PTR parentId;
  } information = {};
  struct CountedString {
    USHORT length;
    USHORT maximumLength;
    wchar_t* buffer;
  } desktop = {};
  using QueryFunction = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<QueryFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  // Where the PEB keeps its parameters, and where they keep the desktop.
  const size_t parametersAt = 0x20;
  const size_t desktopAt = 0xC0;
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
  std::wstring name;
  char* parameters = nullptr;
  if (process && query &&
      query(process, 0, &information, sizeof(information), nullptr) == 0 &&
      ReadProcessMemory(process, static_cast<char*>(information.peb) + parametersAt, &parameters,
                        sizeof(parameters), nullptr) &&
      ReadProcessMemory(process, parameters + desktopAt, &desktop, sizeof(desktop), nullptr) &&
      desktop.buffer && desktop.length > 0) {
    name.resize(desktop.length / sizeof(wchar_t));
    if (!ReadProcessMemory(process, desktop.buffer, &name[0], desktop.length, nullptr)) name.clear();
  }
  if (process) CloseHandle(process);
  return name;
}

BOOL CALLBACK CollectDesktop(LPWSTR name, LPARAM found) {
  reinterpret_cast<std::vector<std::wstring>*>(found)->push_back(name);
  return TRUE;
}

// A renderer is started for a desktop of the plug-in's own in this window
// station, not the host's: a renderer taken over that loads user32 meets
// that desktop, which grants it nothing, instead of the user's windows.
TEST_F(RendererPluginTest, ARendererIsStartedForADesktopOfThePluginsOwn) {
  ASSERT_TRUE(DrawsBlue());
  const std::vector<DWORD> renderers = RendererProcessIds();
  ASSERT_FALSE(renderers.empty());
  wchar_t station[256] = {};
  wchar_t own[256] = {};
  DWORD bytes = 0;
  ASSERT_TRUE(GetUserObjectInformationW(GetProcessWindowStation(), UOI_NAME, station,
                                        sizeof(station) - sizeof(wchar_t), &bytes));
  ASSERT_TRUE(GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, own,
                                        sizeof(own) - sizeof(wchar_t), &bytes));
  std::vector<std::wstring> desktops;
  EnumDesktopsW(GetProcessWindowStation(), CollectDesktop, reinterpret_cast<LPARAM>(&desktops));
  for (DWORD id : renderers) {
    const std::wstring desktop = StartDesktopOf(id);
    SCOPED_TRACE(testing::Message() << "renderer started for \"" << desktop.c_str() << "\"");
    const size_t slash = desktop.find(L'\\');
    ASSERT_NE(slash, std::wstring::npos) << "no desktop named at its start";
    EXPECT_EQ(desktop.substr(0, slash), station);
    const std::wstring name = desktop.substr(slash + 1);
    EXPECT_NE(name, own) << "the host's own desktop";
    EXPECT_NE(std::find(desktops.begin(), desktops.end(), name), desktops.end())
        << "no such desktop in the window station";
  }
}
#endif

// The renderer program checks the client's protocol version before it
// looks for anything of the client's: another version ends it at once.
TEST(ShippedRendererTest, RefusesAClientOfAnotherVersion) {
  const std::wstring shipped = DORPANE_SHIPPED_PLUGIN_PATH;
  const std::wstring program =
      shipped.substr(0, shipped.find_last_of(L"\\/") + 1) + L"dorpane-render64.exe";
  auto exitCode = [&](uint32_t version) {
    std::wstring commandLine =
        L"\"" + program + L"\" " + std::to_wstring(version) + L" 12345";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started)) {
      return DWORD(0xFFFFFFFF);
    }
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(started.hProcess, 60000) == WAIT_OBJECT_0) {
      GetExitCodeProcess(started.hProcess, &code);
    } else {
      TerminateProcess(started.hProcess, 0);
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return code;
  };
  EXPECT_EQ(exitCode(kRendererProtocolVersion + 1), 2u) << "served a client of another version";
  // The same version goes on to look for its control block, which this
  // caller never made.
  EXPECT_EQ(exitCode(kRendererProtocolVersion), 3u);
}

}  // namespace
