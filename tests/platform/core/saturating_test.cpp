/*
 * Runs engine::saturating_add, saturating_mul and saturating_sub over one table of operand pairs
 * and compares each answer with the exact result held to the int32_t range.
 */
#include "platform/core/saturating.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct Case {
  // Each result is worked out exactly, then held to the range: -2 minus kMax is -2147483649, one
  // below kMin, so difference is kMin.
  int32_t a, b, sum, product, difference;
};

TEST(SaturatingTest, StopsAtTheLimitsInsteadOfWrapping) {
  const Case cases[] = {
      {2, 3, 5, 6, -1},
      {-7, 3, -4, -21, -10},
      {kMax, 1, kMax, kMax, kMax - 1},
      {kMax - 10, 300, kMax, kMax, kMax - 310},
      {kMin, -1, kMin, kMax, kMin + 1},
      {kMin, kMax, -1, kMin, kMin},
      {kMax, kMax, kMax, kMax, 0},
      {-2, kMax, kMax - 2, kMin, kMin},
      {kMin, 0, kMin, 0, kMin},
      {kMax, -1, kMax - 1, kMin + 1, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
    EXPECT_EQ(engine::saturating_add(c.a, c.b), c.sum);
    EXPECT_EQ(engine::saturating_add(c.b, c.a), c.sum);
    EXPECT_EQ(engine::saturating_mul(c.a, c.b), c.product);
    EXPECT_EQ(engine::saturating_sub(c.a, c.b), c.difference);
  }
}

}  // namespace
