// The rewarded video in a shipped level: a failed level offers "+1 SHOT", the video plays
// through the ad service, and the shot it buys lets the player go on and clear the level.

#include <gtest/gtest.h>

#include "ads/ads_manager.h"
#include "app/bot/bot_player.h"
#include "app/level_fixture.h"
#include "flow/level_fain_panel.h"
#include "flow/ui_panels.h"
#include "game/ball_movement.h"
#include "platform/ads/scripted_ad_service.h"
#include "platform/ui/rect_transform.h"

namespace {

using testing_support::LevelTest;

TEST_F(LevelTest, AFailedLevelBuysOneMoreShotWithAVideoAndCanStillBeCompleted) {
  start_level(1);  // par 2: one shot never clears it
  auto& service = dynamic_cast<engine::ScriptedAdService&>(world.ads());
  BallMovement* ball = BallMovement::instance.get();
  UIPanels* hud = UIPanels::instance.get();
  ASSERT_TRUE(ball && hud && AdsManager::adsManager);
  ball->numberofBalls = ball->BallInAlevel - 1;  // one shot, then each video buys the next

  int videos = 0;
  for (int round = 0; round < 12 && !hud->LevelCompleteShowing(); ++round) {
    app::BotPlayer bot;
    for (int frame = 0; frame < 60 * 30 && bot.outcome() == app::BotPlayer::Outcome::Playing;
         ++frame)
      bot.step(world, 1.0f / 60);
    if (bot.outcome() == app::BotPlayer::Outcome::Complete) break;
    ASSERT_EQ(bot.outcome(), app::BotPlayer::Outcome::Failed) << "round " << round;

    // The panel reveals its watch-video button; the player presses it.
    engine::GameObject* watch = hud->LevelFailPanel()->adsButton.get();
    ASSERT_TRUE(watch);
    step_seconds(1);
    ASSERT_TRUE(watch->active_in_hierarchy());
    const engine::Vec2 at = watch->get_component<engine::RectTransform>()->screen_rect().center();
    press(at);
    step();
    release();
    step();
    ++videos;
    EXPECT_EQ(service.requests_starting("show Rewarded_Android"), videos);
    EXPECT_EQ(AdsManager::adsManager->currentRewardType, AdRewardType::ExtraLife);

    // The video ends watched to its end: one shot back, and the panel goes away.
    step_seconds(0.5f);
    EXPECT_FALSE(hud->LevelFailShowing());
    EXPECT_FALSE(ball->watchingAds);
    EXPECT_EQ(ball->numberofBalls, ball->BallInAlevel - 1);
  }
  EXPECT_TRUE(hud->LevelCompleteShowing());
  EXPECT_GE(videos, 1);
  EXPECT_EQ(service.requests_starting("load Rewarded_Android"), 1);
}

}  // namespace
