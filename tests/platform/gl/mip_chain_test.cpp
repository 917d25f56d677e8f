/*
 * Checks that a mip chain leaves out the base image, halves each side down to a 1 x 1 level, and
 * averages colours with rounding.
 */
#include "platform/gl/mip_chain.h"

#include <gtest/gtest.h>

namespace {

using engine::gl::mip_chain;

TEST(MipChain, HalvesDownToOneTexelAveragingBlocks) {
  // 4 x 2: a left block of 0s and 100s, a right block of 200s and 255s, alpha 255.
  std::vector<uint8_t> rgba;
  const int values[2][4] = {{0, 100, 200, 255}, {100, 0, 255, 200}};
  for (const auto& row : values)
    for (int v : row) rgba.insert(rgba.end(), {uint8_t(v), uint8_t(v), uint8_t(v), 255});
  const auto levels = mip_chain(4, 2, rgba.data());
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].width, 2);
  EXPECT_EQ(levels[0].height, 1);
  EXPECT_EQ(levels[0].rgba[0], 50);   // (0 + 100 + 100 + 0) / 4
  EXPECT_EQ(levels[0].rgba[4], 228);  // (200 + 255 + 255 + 200) / 4, rounded
  EXPECT_EQ(levels[0].rgba[3], 255);
  EXPECT_EQ(levels[1].width, 1);
  EXPECT_EQ(levels[1].height, 1);
  // A side already at 1 stays there, so this averages just two texels: (50 + 228) / 2.
  EXPECT_EQ(levels[1].rgba[0], 139);
}

TEST(MipChain, OddAndDegenerateSizes) {
  const struct {
    int width, height;
    // Halving rounds down but stops at 1: 5 x 3 gives 2 x 1, then 1 x 1, so two levels. A single
    // texel or an empty image gives none.
    size_t levels;
  } cases[] = {{1, 1, 0}, {3, 1, 1}, {5, 3, 2}, {1, 8, 3}, {0, 4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // One uniform value makes every average 7, whichever texels an odd size blends.
    std::vector<uint8_t> rgba(static_cast<size_t>(std::max(c.width * c.height, 1)) * 4, 7);
    const auto levels = mip_chain(c.width, c.height, rgba.data());
    ASSERT_EQ(levels.size(), c.levels);
    if (!levels.empty()) {
      EXPECT_EQ(levels.back().width, 1);
      EXPECT_EQ(levels.back().height, 1);
      EXPECT_EQ(levels.back().rgba[0], 7);
    }
  }
}

}  // namespace
