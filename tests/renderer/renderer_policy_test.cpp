#include "render_client/renderer_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RendererPolicyTest, KeysTellFilesApartByEveryByteAndTheLength) {
  const std::string base(1000, 'a');
  const FileKey key = KeyOfBytes(base.data(), base.size());
  EXPECT_EQ(key.length, 1000u);
  // A change anywhere, in the words and in the tail, changes the hash.
  for (size_t at : {size_t(0), size_t(7), size_t(8), size_t(500), size_t(999)}) {
    std::string changed = base;
    changed[at] = 'b';
    EXPECT_NE(KeyOfBytes(changed.data(), changed.size()).hash, key.hash) << at;
  }
  const FileKey again = KeyOfBytes(base.data(), base.size());
  EXPECT_EQ(again.hash, key.hash);
  EXPECT_NE(KeyOfBytes(base.data(), 999).hash, key.hash);
  EXPECT_EQ(KeyOfBytes(nullptr, 0).length, 0u);
}

TEST(RendererPolicyTest, RefusedFilesAreRememberedUpToTheLimitOldestForgottenFirst) {
  RefusedFiles refused;
  EXPECT_FALSE(IsRefused(refused, {10, 1}));
  Refuse(refused, {10, 1});
  Refuse(refused, {10, 1});
  EXPECT_TRUE(IsRefused(refused, {10, 1}));
  EXPECT_FALSE(IsRefused(refused, {11, 1})) << "same hash, other length";
  EXPECT_FALSE(IsRefused(refused, {10, 2}));
  EXPECT_EQ(refused.keys.size(), 1u) << "a file refused twice is kept once";
  for (uint64_t i = 0; i < kMaxRefusedFiles; ++i) Refuse(refused, {20, i});
  EXPECT_EQ(refused.keys.size(), kMaxRefusedFiles);
  EXPECT_FALSE(IsRefused(refused, {10, 1})) << "the oldest goes first";
  EXPECT_TRUE(IsRefused(refused, {20, 0}));
  EXPECT_TRUE(IsRefused(refused, {20, kMaxRefusedFiles - 1}));
}

TEST(RendererPolicyTest, RestartsBackOffAfterTheSecondDeathInARow) {
  const struct {
    uint32_t deaths;
    uint32_t milliseconds;
  } cases[] = {{0, 0},    {1, 0},    {2, 100},  {3, 200},    {4, 400},
               {7, 3200}, {8, 5000}, {40, 5000}, {0xFFFFFFFF, 5000}};
  for (const auto& c : cases) {
    EXPECT_EQ(RestartDelayMilliseconds(c.deaths), c.milliseconds) << c.deaths;
  }
}

TEST(RendererPolicyTest, FailedStartsAreTriedAgainAfterABackOffThatNeverEndsThem) {
  const struct {
    uint32_t failedStarts;
    uint32_t milliseconds;
  } cases[] = {{0, 0},    {1, 100},  {2, 200},   {3, 400},         {6, 3200},
               {7, 5000}, {40, 5000}, {0xFFFFFFFF, 5000}};
  for (const auto& c : cases) {
    EXPECT_EQ(StartRetryDelayMilliseconds(c.failedStarts), c.milliseconds) << c.failedStarts;
  }
}

}  // namespace
