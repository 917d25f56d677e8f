// One shot end to end in a shipped level: the flight, the burst 2 s after it, the points, and
// how the burst meets the next shot and the failure wait.

#include <gtest/gtest.h>

#include <optional>

#include "app/bot/bot_player.h"
#include "app/bot/flight_model.h"
#include "app/bot/path_prediction.h"
#include "app/bot/target_sweep.h"
#include "app/level/level_geometry.h"
#include "app/level_fixture.h"
#include "flow/ui_panels.h"
#include "game/ball_movement.h"
#include "game/color_object_parent.h"
#include "game/path_ray_casting.h"
#include "profile/game_settings.h"
#include "profile/sounds_manager.h"

namespace {

using testing_support::LevelTest;

// A heading whose flight surely touches exactly `count` targets, each during one stretch of
// the flight (so each is listed once), and surely passes clear of the others, on the way home
// too; its neighbours half a degree either side do the same.
std::optional<float> heading_touching(engine::World& world, int count) {
  BallMovement* ball = BallMovement::instance.get();
  PathRayCasting* casting = ball->pathScript.get();
  const auto outlines = app::remaining_target_outlines(world);
  const engine::Vec3 from = ball->transform().position();
  auto fits = [&](float heading) {
    std::vector<engine::Vec3> route, trail, flight;
    app::predict_path(world.physics(),
                      {ball->transform().child(0).position(), app::heading_forward(heading),
                       casting->layerMask, casting->maxPoints},
                      route);
    app::FlightModel::simulate(route, from, app::geometry::kBallHome, 1.0f / 60, trail);
    app::FlightModel::simulate(route, from, app::geometry::kBallHome, 1.0f / 60, flight, 1e9f);
    int touched = 0;
    for (const auto& outline : outlines) {
      int stretches = 0;
      bool near = false, surely = false;
      for (size_t i = 1; i < trail.size(); ++i) {
        float d = app::segment_distance(outline, {trail[i - 1].x, trail[i - 1].z},
                                        {trail[i].x, trail[i].z});
        if (d < 0.065f && i >= flight.size()) return false;  // touched on the way home
        if (d < 0.065f && !near) ++stretches;
        near = d < 0.065f;
        // The physics steps see the ball where frames end, and skip one frame in six: sure
        // only when two frame ends in a row overlap the target.
        auto deep = [&](size_t k) {
          return app::segment_distance(outline, {trail[k].x, trail[k].z},
                                       {trail[k].x, trail[k].z}) < 0.03f;
        };
        surely = surely || (deep(i - 1) && deep(i));
      }
      if (stretches > 1 || (stretches == 1 && !surely)) return false;
      touched += stretches;
    }
    return touched == count;
  };
  for (float h = -74; h <= 74; h += 0.25f)
    if (fits(h - 0.5f) && fits(h) && fits(h + 0.5f)) return h;
  return std::nullopt;
}

// Steps the bot until its shot has left the start zone.
void fire(LevelTest& test, app::BotPlayer& bot, int shots_before) {
  for (int i = 0; i < 600 && BallMovement::instance->numberofBalls == shots_before; ++i)
    bot.step(test.world, 1.0f / 60);
  ASSERT_EQ(BallMovement::instance->numberofBalls, shots_before + 1);
}

bool flight_over() {
  BallMovement* ball = BallMovement::instance.get();
  return ball->currentPos >= static_cast<int>(ball->destinationPoints->size());
}

// Frames until the condition holds; the game time when it did.
template <class Condition>
float time_when(LevelTest& test, Condition condition, float limit_seconds = 10) {
  for (int i = 0; i < limit_seconds * 60 && !condition(); ++i) test.step();
  EXPECT_TRUE(condition());
  return test.world.time().time();
}

TEST_F(LevelTest, AFlightThatHitsThreeTargetsBurstsThemTwoSecondsAfterItEnds) {
  start_level(3);
  auto heading = heading_touching(world, 3);
  ASSERT_TRUE(heading) << "no heading in level 3 touches exactly three targets";
  auto* container = world.find_component<ColorObjectParent>();
  const int targets = container->ChildCount();
  UIPanels* hud = UIPanels::instance.get();

  app::BotPlayer bot;
  bot.aim_next_at(*heading);
  fire(*this, bot, 0);
  const float ended = time_when(*this, flight_over);
  EXPECT_EQ(container->AllChilds.size(), 3u);
  EXPECT_EQ(hud->score, 0);

  const float burst = time_when(*this, [&] { return effects_named("Splash") > 0; });
  // The burst runs in the target's frame step after the scheduled call.
  EXPECT_NEAR(burst - ended, 2.0f, 2.5f / 60);
  EXPECT_EQ(effects_named("Splash"), 3);
  EXPECT_EQ(effects_named("Spill"), 3);
  EXPECT_EQ(hud->score, 3);
  EXPECT_EQ(hud->scoreText->text, "3");
  EXPECT_EQ(hud->Addedscore->text, "+3");
  EXPECT_EQ(blast_sounds(), 1);
  step();
  EXPECT_EQ(container->ChildCount(), targets - 3);

  const float cleared = time_when(*this, [&] { return hud->Addedscore->text.empty(); });
  EXPECT_NEAR(cleared - burst, 0.5f, 1.5f / 60);
  step_seconds(3);
  EXPECT_EQ(effects_named("Splash"), 3);
  EXPECT_EQ(blast_sounds(), 1);
}

TEST_F(LevelTest, TheNextShotFiredBeforeAPendingBurstJoinsIt) {
  start_level(3);
  auto heading = heading_touching(world, 3);
  ASSERT_TRUE(heading) << "no heading in level 3 touches exactly three targets";
  auto* container = world.find_component<ColorObjectParent>();
  const int targets = container->ChildCount();

  app::BotPlayer bot(app::BotPlayer::Options{.wait_for_bursts = false});
  bot.aim_next_at(*heading);
  fire(*this, bot, 0);
  const float ended = time_when(*this, flight_over);
  fire(*this, bot, 1);
  EXPECT_LT(world.time().time(), ended + 2) << "the second shot left after the burst";

  size_t listed = 0;
  const float burst = time_when(*this, [&] {
    if (effects_named("Splash") > 0) return true;
    listed = container->AllChilds.size();
    return false;
  });
  EXPECT_NEAR(burst - ended, 2.0f, 2.5f / 60);
  // Everything listed by then bursts together: the first shot's three and the second's so far.
  EXPECT_GT(listed, 3u);
  EXPECT_EQ(effects_named("Splash"), static_cast<int>(listed));

  step_seconds(6);
  EXPECT_TRUE(container->AllChilds.empty());
  EXPECT_EQ(UIPanels::instance->score, effects_named("Splash"));
  EXPECT_LT(container->ChildCount(), targets - 3);
}

TEST_F(LevelTest, TheLastTargetsBurstingDuringTheFailWaitCompleteTheLevel) {
  start_level(1);
  UIPanels* hud = UIPanels::instance.get();
  app::BotPlayer bot;
  app::BotPlayer::Shot shot;
  bool fail_pending = false;
  for (int frame = 0; frame < 60 * 30 && bot.outcome() == app::BotPlayer::Outcome::Playing;
       ++frame) {
    bot.step(world, 1.0f / 60);
    // After the first shot, keypad minus leaves one shot: the second is the last.
    if (bot.take_finished_shot(shot) && shot.number == 1) key(engine::Key::KeypadMinus);
    fail_pending = fail_pending || hud->is_invoking("ShowFail");
  }
  ASSERT_EQ(bot.outcome(), app::BotPlayer::Outcome::Complete);
  EXPECT_EQ(bot.shots().size(), 2u);
  EXPECT_EQ(BallMovement::instance->numberofBalls, BallMovement::instance->BallInAlevel);
  EXPECT_TRUE(fail_pending) << "the last shot should have started the failure wait";

  step_seconds(4);
  EXPECT_TRUE(hud->LevelCompleteShowing());
  EXPECT_FALSE(hud->LevelFailShowing());
  for (const auto& played : GameSettings::gameSettings->soundsManager->sfxSource->history())
    EXPECT_NE(played.clip, GameSettings::gameSettings->soundsManager->failSound->name);
  EXPECT_EQ(MainMenu::LevelNumber(), 1);
}

}  // namespace
