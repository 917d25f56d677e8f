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

TEST(ScreenLineTest, KeepsItsWidthAcrossASharpBounce) {
  // Off a wall at 140 degrees, as the path turns: both ends at the bounce stand the line's full
  // width across their own segment, and a join too sharp for a mitre ends square rather than
  // sheared along the line (which would squeeze the texture into slivers).
  LineLook look;
  look.width_pixels = 10;
  std::vector<RibbonVertex> out;
  const std::vector<Vec3> bounce{{0, -0.8f, 0}, {0.274f, 0.704f, 0}, {0.547f, -0.8f, 0}};
  ASSERT_TRUE(build_screen_line(bounce, Mat4(1), kViewport, look, out));
  ASSERT_EQ(out.size(), 12u);
  // Segment s: out[6s], out[6s + 1] at its first point; out[6s + 2], out[6s + 5] at its last.
  auto end = [&](size_t first, size_t second, Vec2 along) {
    const Vec2 side = pixel(out[first]) - pixel(out[second]);
    return Vec2(std::abs(glm::dot(side, Vec2(-along.y, along.x))), std::abs(glm::dot(side, along)));
  };
  const Vec2 a = pixel(out[0]) + pixel(out[1]), b = pixel(out[6]) + pixel(out[7]);
  const Vec2 c = pixel(out[8]) + pixel(out[11]);
  for (Vec2 e : {end(2, 5, glm::normalize(b - a)), end(6, 7, glm::normalize(c - b))}) {
    EXPECT_NEAR(e.x, 10, 1e-3f);
    EXPECT_LT(e.y, 1e-3f);
  }
}

}  // namespace
}  // namespace engine::gl
