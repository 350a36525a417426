// The drawing memory a renderer keeps between requests: reused while a
// render fits it and needs at least a quarter of it, cleared before reuse,
// and given back otherwise, so that a zoom step neither allocates nor draws
// onto what the step before left.
#include "raster/render_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(RenderBuffer, IsReusedWhileARenderFitsAndNeedsAQuarterAndIsClearedFirst) {
  const struct {
    size_t bytes;
    bool reused;  // the block of the step before is handed out again
  } steps[] = {{640000, false},   // a first block at the size asked for
               {351384, true},    // smaller, over a quarter
               {515680, true},
               {643204, false},   // larger: a new block
               {161604, true},    // at least a quarter of 643,204
               {160000, false},   // less: the block shrinks
               {160000, true},
               {1, false}};
  RenderBuffer buffer{nullptr, 0};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << step.bytes << " bytes");
    const RenderBuffer before = buffer;
    uint8_t* pixels = ReserveRenderBuffer(buffer, step.bytes);
    ASSERT_NE(pixels, nullptr);
    // A new block is allocated at the size asked for, so an unchanged
    // capacity tells reuse.
    EXPECT_EQ(pixels == before.pixels && buffer.capacity == before.capacity, step.reused);
    EXPECT_GE(buffer.capacity, step.bytes);
    size_t nonZero = 0;
    for (size_t i = 0; i < step.bytes; ++i) nonZero += pixels[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    std::memset(pixels, 0xA5, step.bytes);  // what a drawing leaves
  }
  ReleaseRenderBuffer(buffer);
  EXPECT_EQ(buffer.pixels, nullptr);
  EXPECT_EQ(buffer.capacity, 0u);
}

}  // namespace
