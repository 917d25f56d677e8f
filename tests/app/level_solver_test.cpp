// The level solver on shipped levels: its par is the fewest sure shots (no fewer will do), its
// plan clears the level in play within that many, and a target no shot can reach is named.

#include "app/bot/level_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/bot/bot_player.h"
#include "app/bot/demo_run.h"
#include "app/level/level_geometry.h"
#include "app/level/level_info.h"
#include "app/level_fixture.h"
#include "game/ball_movement.h"
#include "game/path_ray_casting.h"

namespace {

using testing_support::LevelTest;

app::PathQuery query_of_the_ball() {
  BallMovement* ball = BallMovement::instance.get();
  PathRayCasting* path = ball->game_object().get_component<PathRayCasting>();
  return {ball->transform().child(0).position(), {0, 0, 1}, path->layerMask, path->maxPoints};
}

// The most targets one shot surely touches: those its heading touches and so do the headings
// a tenth of a degree either side (the aim the solver allows for).
size_t most_one_shot_touches(engine::World& world) {
  const app::ShotPlanner planner;
  const auto targets = app::remaining_target_outlines(world);
  app::PathQuery query = query_of_the_ball();
  std::vector<engine::Vec3> route;
  std::vector<std::vector<int>> touched;
  for (int i = 0; i <= 1500; ++i) {
    query.forward = app::heading_forward(-75 + i * 0.1f);
    app::predict_path(world.physics(), query, route);
    touched.push_back(
        planner.touched(route, app::geometry::kBallHome, app::geometry::kBallHome, targets));
  }
  size_t most = 0;
  for (size_t i = 1; i + 1 < touched.size(); ++i) {
    size_t sure = 0;
    for (int t : touched[i]) {
      auto has = [t](const std::vector<int>& set) {
        return std::find(set.begin(), set.end(), t) != set.end();
      };
      if (has(touched[i - 1]) && has(touched[i + 1])) ++sure;
    }
    most = std::max(most, sure);
  }
  return most;
}

TEST_F(LevelTest, ParIsTheFewestShotsAndThePlanClearsTheLevelWithThem) {
  // A straight-shot level, a bank level and one with walls inside the arena.
  for (int level : {2, 3, 12}) {
    SCOPED_TRACE(level);
    start_level(level);
    step();
    const app::LevelSolver::Solution solution = app::LevelSolver().solve(world);
    ASSERT_TRUE(solution.solved);
    EXPECT_TRUE(solution.unreachable.empty());
    ASSERT_EQ(static_cast<int>(solution.headings.size()), solution.par);
    EXPECT_GT(solution.winning_first_headings, 0);
    EXPECT_LE(solution.winning_first_headings, solution.headings_tried);
    for (float h : solution.headings) EXPECT_LE(std::abs(h), 75.0f);

    // No single shot clears a level of par 2 or more.
    const int targets = world.find_component<app::LevelInfo>()->targets;
    if (solution.par >= 2) {
      EXPECT_LT(most_one_shot_touches(world), static_cast<size_t>(targets));
    }

    app::DemoResult result = app::run_demo(world, nullptr, 0, 1.0f / 60, &solution.headings);
    EXPECT_EQ(result.outcome, app::BotPlayer::Outcome::Complete);
    EXPECT_LE(static_cast<int>(result.shots.size()), solution.par);
  }
}

TEST_F(LevelTest, ATargetNoShotReachesIsNamedAndTheLevelIsNotSolved) {
  start_level(2);
  step();
  auto targets = app::remaining_target_outlines(world);
  // Behind the back wall, where no path goes.
  targets.push_back(app::Footprint::box({0.3f, 0.05f, -1.2f}, {0.1f, 0.1f, 0.1f}, 0));
  const app::LevelSolver::Solution solution =
      app::LevelSolver().solve(world.physics(), query_of_the_ball(), app::geometry::kBallHome,
                               app::geometry::kBallHome, targets);
  EXPECT_FALSE(solution.solved);
  ASSERT_EQ(solution.unreachable.size(), 1u);
  EXPECT_EQ(solution.unreachable[0], static_cast<int>(targets.size()) - 1);
}

TEST_F(LevelTest, GrantingMoreShotsThanParLeavesMoreGoodFirstShots) {
  start_level(12);
  step();
  const app::LevelSolver solver;
  const auto tight = solver.solve(world);
  const auto generous = solver.solve(world, tight.par + 1);
  EXPECT_EQ(tight.forgiving_first_headings, tight.winning_first_headings);
  EXPECT_EQ(generous.winning_first_headings, tight.winning_first_headings);
  EXPECT_GT(generous.forgiving_first_headings, tight.forgiving_first_headings);
}

// The headings are swept on several threads, each heading's shot on its own: the solution is
// the one a single thread finds, field for field. The bot's plan-only solve gives the same plan.
TEST_F(LevelTest, SweepingOnSeveralThreadsFindsWhatOneThreadFinds) {
  // 60 open targets, and 12 among walls.
  for (int level : {26, 42}) {
    SCOPED_TRACE(level);
    start_level(level);
    step();
    app::LevelSolver::Settings one, several, plan_only;
    one.threads = 1;
    several.threads = 5;
    plan_only.threads = 3;
    plan_only.count_first_headings = false;
    const auto a = app::LevelSolver(one).solve(world, 3);
    const auto b = app::LevelSolver(several).solve(world, 3);
    const auto plan = app::LevelSolver(plan_only).solve(world, 3);
    ASSERT_TRUE(a.solved);
    EXPECT_EQ(b.solved, a.solved);
    EXPECT_EQ(b.par, a.par);
    EXPECT_EQ(b.headings, a.headings);
    EXPECT_EQ(b.winning_first_headings, a.winning_first_headings);
    EXPECT_EQ(b.forgiving_first_headings, a.forgiving_first_headings);
    EXPECT_EQ(b.headings_tried, a.headings_tried);
    EXPECT_EQ(b.distinct_shots, a.distinct_shots);
    EXPECT_EQ(b.unreachable, a.unreachable);
    EXPECT_GT(a.winning_first_headings, 0);
    EXPECT_EQ(plan.headings, a.headings);
    EXPECT_EQ(plan.distinct_shots, a.distinct_shots);
    EXPECT_EQ(plan.winning_first_headings, 0);
  }
}

}  // namespace
