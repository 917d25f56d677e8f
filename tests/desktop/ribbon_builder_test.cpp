#include "platform/gl/ribbon_builder.h"

#include <gtest/gtest.h>

namespace engine::gl {
namespace {

// An identity "camera": world x, y in -1..1 are the screen; 200 x 100 pixels.
const Vec2 kViewport{200, 100};

Vec2 pixel(const RibbonVertex& v) {
  return (Vec2(v.clip) / v.clip.w * 0.5f + 0.5f) * kViewport;
}

TEST(ScreenLineTest, IsAsWideAsAskedAndTiledAlongItsLength) {
  LineLook look;
  look.width_pixels = 10;
  look.texture_aspect = 2;  // one repeat every 20 pixels
  std::vector<RibbonVertex> out;
  ASSERT_TRUE(build_screen_line({{-1, 0, 0}, {0, 0, 0}}, Mat4(1), kViewport, look, out));
  ASSERT_EQ(out.size(), 6u);
  for (const RibbonVertex& v : out) EXPECT_NEAR(std::abs(pixel(v).y - 50), 5, 1e-3);
  // 100 pixels long: 5 repeats.
  float u_max = 0;
  for (const RibbonVertex& v : out) u_max = std::max(u_max, v.uv.x);
  EXPECT_NEAR(u_max, 5, 1e-4);

  // A growing offset slides the pattern away from the first point.
  look.texture_offset = 0.5f;
  std::vector<RibbonVertex> moved;
  build_screen_line({{-1, 0, 0}, {0, 0, 0}}, Mat4(1), kViewport, look, moved);
  EXPECT_NEAR(moved[0].uv.x, -0.5f, 1e-4);
}

TEST(ScreenLineTest, JoinsCornersAndRefusesPointsBehindTheCamera) {
  LineLook look;
  look.width_pixels = 8;
  std::vector<RibbonVertex> out;
  ASSERT_TRUE(build_screen_line({{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, Mat4(1), kViewport, look, out));
  EXPECT_EQ(out.size(), 12u);
  // The two segments meet: the first segment's far end is the second's near end.
  EXPECT_NEAR(glm::length(pixel(out[2]) - pixel(out[6 + 0])), 0, 1e-3);

  // Repeated points are skipped rather than making a degenerate join.
  out.clear();
  ASSERT_TRUE(
      build_screen_line({{-1, 0, 0}, {-1, 0, 0}, {0, 0, 0}}, Mat4(1), kViewport, look, out));
  EXPECT_EQ(out.size(), 6u);

  Mat4 behind(1);
  behind[3][3] = -1;  // w < 0 for every point
  out.clear();
  EXPECT_FALSE(build_screen_line({{0, 0, 0}, {1, 0, 0}}, behind, kViewport, look, out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace engine::gl
