/*
 * Fits the play area into windows of many shapes and checks its place, its size and the mapping of
 * its corner to and from window coordinates.
 */
#include "platform/scene/play_area.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  int window_width, window_height;
  engine::PlayArea area;
};

TEST(PlayAreaTest, PortraitWindowsAreFilledOthersShowTheWholeAreaCentred) {
  // The width stays between 9:16 and 3:5 of the height: 500 x 800 gives 800 * 3 / 5 = 480 with 20
  // / 2 = 10 at each side, and 432 x 1000 gives 432 * 16 / 9 = 768 with 232 / 2 = 116 above and
  // below.
  const Case cases[] = {
      {540, 960, {0, 0, 540, 960}},
      {1080, 1920, {0, 0, 1080, 1920}},
      {480, 800, {0, 0, 480, 800}},
      {500, 800, {10, 0, 480, 800}},  // a little wider than 3:5
      {1280, 720, {424, 0, 432, 720}},
      {1000, 1000, {200, 0, 600, 1000}},
      {800, 1000, {100, 0, 600, 1000}},
      {432, 1000, {0, 116, 432, 768}},  // taller than 9:16
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window_width << " x " << c.window_height);
    const engine::PlayArea area = engine::PlayArea::fit(c.window_width, c.window_height);
    EXPECT_EQ(area.x, c.area.x);
    EXPECT_EQ(area.y, c.area.y);
    EXPECT_EQ(area.width, c.area.width);
    EXPECT_EQ(area.height, c.area.height);
    const engine::Vec2 corner{static_cast<float>(c.area.x), static_cast<float>(c.area.y)};
    EXPECT_EQ(area.from_window(corner), engine::Vec2(0, 0));
    EXPECT_EQ(area.to_window({0, 0}), corner);
  }
}

}  // namespace
