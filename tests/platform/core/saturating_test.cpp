#include "platform/core/saturating.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct Case {
  int32_t a, b, sum, product;
};

TEST(SaturatingTest, StopsAtTheLimitsInsteadOfWrapping) {
  const Case cases[] = {
      {2, 3, 5, 6},
      {-7, 3, -4, -21},
      {kMax, 1, kMax, kMax},
      {kMax - 10, 300, kMax, kMax},
      {kMin, -1, kMin, kMax},
      {kMin, kMax, -1, kMin},
      {kMax, kMax, kMax, kMax},
      {-2, kMax, kMax - 2, kMin},
      {kMin, 0, kMin, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
    EXPECT_EQ(engine::saturating_add(c.a, c.b), c.sum);
    EXPECT_EQ(engine::saturating_add(c.b, c.a), c.sum);
    EXPECT_EQ(engine::saturating_mul(c.a, c.b), c.product);
  }
}

}  // namespace
