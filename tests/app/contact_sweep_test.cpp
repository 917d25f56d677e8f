// The contact sweep finds, for each heading, the very targets the plain rule finds: every
// straight piece of the flight between two frame ends (from the ball's rest) measured against
// every target.

#include "app/bot/contact_sweep.h"

#include <gtest/gtest.h>

#include "app/bot/flight_model.h"
#include "app/bot/path_prediction.h"
#include "app/bot/target_sweep.h"
#include "app/level/level_geometry.h"
#include "app/level_fixture.h"
#include "game/ball_movement.h"
#include "game/path_ray_casting.h"

namespace {

using testing_support::LevelTest;

constexpr float kDt = 1.0f / 60;

std::vector<int> touched_piece_by_piece(engine::Vec3 from, const std::vector<engine::Vec3>& trail,
                                        const std::vector<app::Footprint>& targets, float reach) {
  std::vector<int> hit;
  for (size_t t = 0; t < targets.size(); ++t) {
    engine::Vec3 a = from;
    for (const engine::Vec3& b : trail) {
      if (app::segment_distance(targets[t], {a.x, a.z}, {b.x, b.z}) < reach) {
        hit.push_back(static_cast<int>(t));
        break;
      }
      a = b;
    }
  }
  return hit;
}

TEST_F(LevelTest, ContactSweepFindsWhatEveryPieceOfTheFlightFinds) {
  // Sixty round targets in the open, and turned boxes among walls.
  for (int level : {26, 42}) {
    SCOPED_TRACE(level);
    start_level(level);
    BallMovement* ball = BallMovement::instance.get();
    PathRayCasting* path = ball->pathScript.get();
    const auto targets = app::remaining_target_outlines(world);
    const engine::Vec3 from = ball->transform().position();
    // The planner's reach, and one well past the ball's radius.
    for (float reach : {0.035f, 0.3f}) {
      app::ContactSweep sweep(targets, reach, kDt);
      app::PathQuery query{
          ball->transform().child(0).position(), {}, path->layerMask, path->maxPoints};
      std::vector<engine::Vec3> route, trail;
      int touching = 0;
      for (float heading = -75; heading <= 75; heading += 0.73f) {
        query.forward = app::heading_forward(heading);
        app::predict_path(world.physics(), query, route);
        app::FlightModel::simulate(route, from, app::geometry::kBallHome, kDt, trail);
        const std::vector<int> expected = touched_piece_by_piece(from, trail, targets, reach);
        ASSERT_EQ(sweep.touched(route, from, app::geometry::kBallHome), expected)
            << "heading " << heading << ", reach " << reach;
        touching += expected.empty() ? 0 : 1;
      }
      EXPECT_GT(touching, 0);
    }
  }
}

// The sweep's short cuts (a point's distance without the corners, one test for "closer than")
// give to the bit what the long way gives, inside, on and around turned boxes and circles.
TEST(OutlineFrame, ShortCutsGiveExactlyWhatTheLongWayGives) {
  const app::Footprint outlines[] = {
      app::Footprint::box({0.3f, 0.05f, -0.2f}, {0.2f, 0.1f, 0.1f}, 0),
      app::Footprint::box({0.3f, 0.05f, -0.2f}, {0.2f, 0.1f, 0.06f}, 30),
      app::Footprint::box({-1.1f, 0.05f, 2.4f}, {0.1f, 0.1f, 0.1f}, 45),
      app::Footprint::box({0, 0.05f, 0}, {0.5f, 0.1f, 0.02f}, 137),
      app::Footprint::circle({0.7f, 0.05f, 1.3f}, 0.06f),
  };
  int inside = 0, close = 0;
  for (const app::Footprint& outline : outlines) {
    const app::OutlineFrame frame(outline);
    for (int i = -40; i <= 40; ++i)
      for (int j = -40; j <= 40; ++j) {
        const engine::Vec2 p = outline.center + engine::Vec2{i, j} * 0.00625f;
        const float long_way = frame.segment_distance(p, p);
        ASSERT_EQ(frame.point_distance(p), long_way) << p.x << " " << p.y;
        for (float reach : {0.035f, 0.1f})
          ASSERT_EQ(frame.within(p, reach), !frame.surely_beyond(p, reach) && long_way < reach);
        inside += long_way == 0 ? 1 : 0;
        close += long_way > 0 && long_way < 0.035f ? 1 : 0;
      }
  }
  EXPECT_GT(inside, 100);
  EXPECT_GT(close, 100);
}

}  // namespace
