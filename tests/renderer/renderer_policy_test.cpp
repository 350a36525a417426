/*
 * Checks two rules through plain function calls: the bounded list of refused files, which the test
 * owns and passes to each call, and the wait before another start, worked out from the number of
 * failed starts alone.
 */
#include "render_client/renderer_policy.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A key whose first byte is first, whose last byte is last, the rest zero.
FileKey Key(uint8_t first, uint8_t last = 0) {
  FileKey key = {};
  key.digest[0] = first;
  key.digest[31] = last;
  return key;
}

TEST(RendererPolicyTest, RefusedFilesAreRememberedUpToTheLimitOldestForgottenFirst) {
  RefusedFiles refused;
  EXPECT_FALSE(IsRefused(refused, Key(1)));
  Refuse(refused, Key(1));
  Refuse(refused, Key(1));
  EXPECT_TRUE(IsRefused(refused, Key(1)));
  EXPECT_FALSE(IsRefused(refused, Key(1, 1))) << "keys differ in their last byte";
  EXPECT_FALSE(IsRefused(refused, Key(2)));
  EXPECT_EQ(refused.keys.size(), 1u) << "a file refused twice is kept once";
  // With Key(1) already held, these additions make one more than the limit, so just that key is
  // pushed out. Pass 0 copies in zeros and so adds Key(20) itself, which must survive as the
  // oldest one left.
  for (size_t i = 0; i < kMaxRefusedFiles; ++i) {
    FileKey key = Key(20);
    std::memcpy(key.digest + 8, &i, sizeof(i));
    Refuse(refused, key);
  }
  EXPECT_EQ(refused.keys.size(), kMaxRefusedFiles);
  EXPECT_FALSE(IsRefused(refused, Key(1))) << "the oldest goes first";
  EXPECT_TRUE(IsRefused(refused, Key(20)));
}

TEST(RendererPolicyTest, FailedStartsAreTriedAgainAfterABackOffThatNeverEndsThem) {
  // From two failures on the wait doubles from 100: seven give 100 * 2^5 = 3200, and eight would
  // give 6400 but are held at 5000. The largest count shows that the doubling does not overflow.
  const struct {
    uint32_t failedStarts;
    uint32_t milliseconds;
  } cases[] = {{0, 0},    {1, 0},    {2, 100},   {3, 200},         {4, 400},
               {7, 3200}, {8, 5000}, {40, 5000}, {0xFFFFFFFF, 5000}};
  for (const auto& c : cases) {
    EXPECT_EQ(StartRetryDelayMilliseconds(c.failedStarts), c.milliseconds) << c.failedStarts;
  }
}

}  // namespace
