/*
 * Compares the colour distance with known CIE 1976 values; black to white gives 100, the full
 * range of L*.
 */
#include "app/bot/color_difference.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorDifference, MeasuresCie1976DeltaE) {
  const struct {
    engine::Color a, b;
    float expected;
  } cases[] = {
      {{0.3f, 0.6f, 0.9f, 1}, {0.3f, 0.6f, 0.9f, 0.2f}, 0},  // alpha does not count
      {{0, 0, 0, 1}, {1, 1, 1, 1}, 100},                     // lightness only
      {{1, 0, 0, 1}, {0, 1, 0, 1}, 170.6f},
      {{0.5f, 0.5f, 0.5f, 1}, {0.6f, 0.6f, 0.6f, 1}, 9.83f},  // L* 53.39 and 63.22
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(app::color_difference(c.a, c.b), c.expected, 0.3f) << c.expected;
    // The distance must not depend on which colour comes first; the tolerance leaves room for the
    // rounded expected values.
    EXPECT_NEAR(app::color_difference(c.b, c.a), c.expected, 0.3f) << c.expected;
  }
}

}  // namespace
