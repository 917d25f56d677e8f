/*
 * Drives a RateLimiter with time points made up by the test, so refills are worked out from exact
 * numbers and nothing sleeps. Burst, refill, forgetting of idle writers and the zero rate are each
 * checked on a fresh limiter.
 */
#include "rate_limiter.h"

#include <gtest/gtest.h>

namespace scores {
namespace {

using std::chrono::milliseconds;

TEST(RateLimiterTest, AllowsABurstThenRefillsAtTheRate) {
  // A burst of 20 and 5 tokens a second: at 210 ms 1.05 tokens are back, enough for one write but
  // not for a second.
  RateLimiter limiter(20, 5);
  RateLimiter::Clock::time_point t{};
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(limiter.allow("a", t)) << i;
  EXPECT_FALSE(limiter.allow("a", t));
  EXPECT_FALSE(limiter.allow("a", t + milliseconds(150)));  // 0.75 of a token
  EXPECT_TRUE(limiter.allow("a", t + milliseconds(210)));
  EXPECT_FALSE(limiter.allow("a", t + milliseconds(210)));
  // Another writer has a bucket of its own.
  EXPECT_TRUE(limiter.allow("b", t + milliseconds(210)));
  // A long pause refills to the burst, no further.
  RateLimiter::Clock::time_point later = t + std::chrono::hours(1);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(limiter.allow("a", later)) << i;
  EXPECT_FALSE(limiter.allow("a", later));
}

TEST(RateLimiterTest, ForgetsWritersWhoseBucketsAreFullAgain) {
  RateLimiter limiter(20, 5);
  RateLimiter::Clock::time_point t = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
  for (int i = 0; i < 1000; ++i) limiter.allow("writer" + std::to_string(i), t);
  EXPECT_EQ(limiter.tracked_writers(), 1000u);
  // One token is back after 0.2 s, so 11 s later the 1000 buckets are full and "busy" alone
  // remains.
  limiter.allow("busy", t + std::chrono::seconds(11));
  EXPECT_EQ(limiter.tracked_writers(), 1u);
}

TEST(RateLimiterTest, ARateOfZeroSwitchesLimitingOff) {
  RateLimiter limiter(1, 0);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(limiter.allow("a"));
}

}  // namespace
}  // namespace scores
