/*
 * Drives the in-level HUD through completion, failure, rewards and the move to another scene.
 * Completion and failure are reported again on every frame, so many tests repeat those calls and
 * check that sounds, coins and rating events happen once. A failure takes effect 3 s after it is
 * reported and only if it still holds then, which is why the tests change targets or shots during
 * the wait. Shots are tracked as used, so giving one back lowers numberofBalls.
 */
#include "flow/ui_panels.h"

#include <limits>

#include "flow/main_menu.h"
#include "flow_world.h"

namespace {

using flow_testing::FlowWorldTest;

class UIPanelsTest : public FlowWorldTest {};

// The stored level goes from 4 to 5 and no further, although LevelComplete runs 120 times.
TEST_F(UIPanelsTest, CompletingOnEveryFrameCompletesTheLevelOnce) {
  StartLevel(4);
  ClearTargets();
  for (int frame = 0; frame < 120; ++frame) {
    hud().LevelComplete();
    step();
  }
  EXPECT_EQ(MainMenu::LevelNumber(), 5);
  EXPECT_EQ(Played("win"), 1);
  EXPECT_FALSE(music->is_playing());
  EXPECT_TRUE(CompleteShowing());
  EXPECT_FALSE(hud().BallsCountInPlaceBall->game_object().active_self());
  EXPECT_EQ(rateRaised, 1);
  // One opening: the three unfired shots are credited once.
  EXPECT_EQ(GameSettings::CoinsAmount(), 300);
}

// kMax - 10 + 300 would overflow an int, so the stored totals stop at kMax. The label still shows
// the full award of 300.
TEST_F(UIPanelsTest, StoredCountsNearTheLimitStopThereOnCompletion) {
  constexpr int kMax = std::numeric_limits<int>::max();
  store.set_int("CoinsPrefString", kMax - 10);
  store.set_int("TotalEarnings", kMax - 50);
  StartLevel(kMax);
  ClearTargets();
  hud().LevelComplete();
  step_seconds(2);
  EXPECT_EQ(MainMenu::LevelNumber(), kMax);
  EXPECT_EQ(GameSettings::CoinsAmount(), kMax);
  EXPECT_EQ(GameSettings::TotalEarnings(), kMax);
  EXPECT_EQ(completePanel().coinsLabel->text, "x 300");
}

// 2.9 s is just short of the wait. The second run goes on well after the panel appears, so the
// later fail calls have to change nothing.
TEST_F(UIPanelsTest, FailingOnEveryFrameShowsTheFailPanelOnceAfterThreeSeconds) {
  StartLevel();
  UseAllShots();
  FailEveryFrameFor(2.9f);
  EXPECT_FALSE(FailShowing());
  FailEveryFrameFor(3.0f);
  EXPECT_TRUE(FailShowing());
  EXPECT_EQ(Played("fail"), 1);
  EXPECT_FALSE(music->is_playing());
  EXPECT_FALSE(hud().BallsCountInPlaceBall->game_object().active_self());
  EXPECT_EQ(rateRaised, 1);
}

// What may happen while a failure waits its 3 s; each one calls the failure off.
enum class DuringTheWait { LastTargetGoes, ShotGivenBack };

class FailWaitTest : public FlowWorldTest, public ::testing::WithParamInterface<DuringTheWait> {};

// Fail calls are made during the first second, so the last comes due at 4 s. Stepping to 5 s
// outlasts them all, and each must find that the failure no longer holds.
TEST_P(FailWaitTest, CallsTheFailureOff) {
  StartLevel();
  UseAllShots();
  FailEveryFrameFor(1.0f);
  if (GetParam() == DuringTheWait::LastTargetGoes)
    ClearTargets();
  else
    ball().numberofBalls--;
  step_seconds(4.0f);
  EXPECT_FALSE(FailShowing());
  EXPECT_EQ(Played("fail"), 0);
  EXPECT_EQ(rateRaised, 0);
}

INSTANTIATE_TEST_SUITE_P(UIPanels, FailWaitTest,
                         ::testing::Values(DuringTheWait::LastTargetGoes,
                                           DuringTheWait::ShotGivenBack),
                         [](const auto& info) -> std::string {
                           // googletest builds the test's name from this string, so it must be
                           // unique and free of spaces and punctuation.
                           return info.param == DuringTheWait::LastTargetGoes ? "LastTargetGoes"
                                                                              : "ShotGivenBack";
                         });

// Calls from the first second come due between 3 s and 4 s, when the level is already complete.
// They must not show the fail panel, play its sound or raise a second rating event.
TEST_F(UIPanelsTest, TheLastTargetGoingDuringTheWaitCompletesTheLevel) {
  StartLevel();
  UseAllShots();
  FailEveryFrameFor(1.0f);
  ClearTargets();
  step();
  // The container now reports completion on every frame; the fail calls still come due.
  for (int frame = 0; frame < 240; ++frame) {
    hud().LevelComplete();
    step();
  }
  EXPECT_TRUE(CompleteShowing());
  EXPECT_FALSE(FailShowing());
  EXPECT_EQ(Played("win"), 1);
  EXPECT_EQ(Played("fail"), 0);
  EXPECT_EQ(rateRaised, 1);
}

TEST_F(UIPanelsTest, AnExtraLifeAndASecondFailure) {
  StartLevel();
  UseAllShots();
  FailEveryFrameFor(3.5f);
  ASSERT_TRUE(FailShowing());

  hud().OnWatchVideoBUttonPress();
  EXPECT_TRUE(ball().watchingAds);
  EXPECT_EQ(AdsManager::adsManager->currentRewardType, AdRewardType::ExtraLife);

  AdsManager::RewardGiven.raise(AdRewardType::FreeCoins);
  EXPECT_EQ(ball().numberofBalls, 3);  // not the HUD's reward

  // One used shot is taken back: 3 used becomes 2, which leaves 1 of 3. The music resumes at once,
  // but the panel takes between 0.2 s and 0.3 s to go.
  AdsManager::RewardGiven.raise(AdRewardType::ExtraLife);
  EXPECT_EQ(ball().numberofBalls, 2);
  EXPECT_TRUE(GameMusicPlaying());
  step_seconds(0.2f);
  EXPECT_TRUE(FailShowing());
  step_seconds(0.1f);
  EXPECT_FALSE(FailShowing());
  EXPECT_FALSE(ball().watchingAds);

  // The ball back in the start zone shows the shot given back.
  hud().ShowBallPositionBallCount();
  EXPECT_EQ(hud().BallsCountInPlaceBall->text, "X<size=80>1</size>");

  // Fail calls scheduled before the reward come due until 6.5 s and find a shot left.
  step_seconds(3.0f);
  EXPECT_FALSE(FailShowing());
  EXPECT_EQ(rateRaised, 1);

  // The extra shot is used and misses: the panel comes back at once, complete.
  UseAllShots();
  FailEveryFrameFor(3.1f);
  ASSERT_TRUE(FailShowing());
  EXPECT_EQ(failPanel().canvasGroup->alpha, 1.0f);
  EXPECT_TRUE(failPanel().adsButton->active_self());
  EXPECT_TRUE(failPanel().retryButton->active_self());
  EXPECT_EQ(Played("fail"), 2);
  EXPECT_EQ(rateRaised, 2);
}

// A reward raised while the HUD is disabled is dropped, not kept for later: after enabling, one
// more reward gives 2, not 1.
TEST_F(UIPanelsTest, AHiddenHudIgnoresRewards) {
  StartLevel();
  UseAllShots();
  hud().set_enabled(false);
  AdsManager::RewardGiven.raise(AdRewardType::ExtraLife);
  EXPECT_EQ(ball().numberofBalls, 3);
  hud().set_enabled(true);
  AdsManager::RewardGiven.raise(AdRewardType::ExtraLife);
  EXPECT_EQ(ball().numberofBalls, 2);
}

// stored counts from 0, so the title shows stored + 1, except at the int maximum, where it stays
// at that maximum.
struct LevelNumberCase {
  int stored;
  const char* title;
  bool hint;
  int nextScene;
};

class LevelNumberTest : public FlowWorldTest,
                        public ::testing::WithParamInterface<LevelNumberCase> {};

TEST_P(LevelNumberTest, TitleHintAndNextScene) {
  const LevelNumberCase& c = GetParam();
  StartLevel(c.stored);
  EXPECT_EQ(hud().levelNumberText->text, c.title);
  EXPECT_EQ(hud().hand->game_object().active_self(), c.hint);
  EXPECT_EQ(hud().BallsCountInPlaceBall->text, "X<size=80>3</size>");
  EXPECT_TRUE(GameMusicPlaying());
  hud().OnNextButtonpress();
  step();
  EXPECT_EQ(world.active_scene_index(), c.nextScene);
}

// The next scene fits stored % 51 + 1 in each row: 50 gives 51, 51 wraps to 1, 103 leaves 1 and
// gives 2, and the int maximum leaves 25 and gives 26. Scene 0, the menu, is never the result.
INSTANTIATE_TEST_SUITE_P(UIPanels, LevelNumberTest,
                         ::testing::Values(LevelNumberCase{0, "LEVEL 1", true, 1},
                                           LevelNumberCase{50, "LEVEL 51", false, 51},
                                           LevelNumberCase{51, "LEVEL 52", false, 1},
                                           LevelNumberCase{103, "LEVEL 104", false, 2},
                                           LevelNumberCase{std::numeric_limits<int>::max(),
                                                           "LEVEL 2147483647", false, 26}));

// The positions fit a steady sweep from -300 to 300 in 2 s, or 300 units a second: -150 at 0.5 s,
// 150 at 1.5 s, and -225 at 2.25 s, a quarter second into the second sweep.
TEST_F(UIPanelsTest, TheHandSweepsUntilTheFirstPress) {
  StartLevel(0);
  engine::RectTransform& hand = *hud().hand;
  step_seconds(0.5f);
  EXPECT_NEAR(hand.anchored_position.x, -150, 1);
  EXPECT_EQ(hand.anchored_position.y, -400);
  step_seconds(1.0f);
  EXPECT_NEAR(hand.anchored_position.x, 150, 1);
  // A restart loop: after the end it begins again on the left.
  step_seconds(0.75f);
  EXPECT_NEAR(hand.anchored_position.x, -225, 1);

  press(viewport_point(0.5f));
  step();
  EXPECT_FALSE(hand.game_object().active_self());
}

TEST_F(UIPanelsTest, ScoreAndRetry) {
  StartLevel(2, 3);
  // Changing score does not update the label by itself; Addscore() writes the current value to it.
  hud().score += 4;
  hud().Addscore();
  EXPECT_EQ(hud().scoreText->text, "4");

  UseAllShots();
  FailEveryFrameFor(3.1f);
  // Retry has to clear the score and the fail panel and bring the game music back, since the
  // failure stopped it.
  hud().OnRetryButtonPress();
  step();
  EXPECT_EQ(world.active_scene_index(), 3);
  EXPECT_EQ(hud().score, 0);
  EXPECT_FALSE(FailShowing());
  EXPECT_TRUE(GameMusicPlaying());
}

}  // namespace
