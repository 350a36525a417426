// Hostile files through the real RenderFittedBitmap on the main thread, whose
// stack this program reserves at 1 MB as the host's user-interface thread has
// (-Wl,--stack in tests/CMakeLists.txt): a stack overflow or a crash ends the
// whole program, a hang never lets it finish. Every case must return, with a
// bitmap exactly when the file is harmless once guarded.
#include <gtest/gtest.h>

#include "../common/hostile_files.h"
#include "raster/render.h"
#include "temp_folder.h"

namespace {

std::wstring Widened(const std::string& name) { return std::wstring(name.begin(), name.end()); }

TEST(HostileFiles, EveryFileReturnsWithTheExpectedOutcome) {
  const auto* image = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
  ASSERT_EQ(headers->OptionalHeader.SizeOfStackReserve, 1u << 20);

  TempFolder folder;
  for (const HostileFile& hostile : HostileFiles()) {
    const std::wstring path = folder.Write(Widened(hostile.name), hostile.bytes);
    for (const int32_t box : {256, 1024}) {
      const FittedRaster raster = RenderFittedBitmap(path.c_str(), box, box);
      EXPECT_EQ(raster.bitmap != nullptr, hostile.shown) << hostile.name << " at " << box;
      if (raster.bitmap) DeleteObject(raster.bitmap);
    }
  }
}

}  // namespace
