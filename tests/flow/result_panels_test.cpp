/*
 * Plays a level to its result and checks the two result panels against the clock. The completion
 * tests set the score and the shots used, clear the targets and call LevelComplete, then step time
 * and read the labels, the fade and the stored coins. Coins are stored while the panel is still
 * animating, so the display and the store are checked separately. The fail panel is switched on
 * directly, without playing a failure.
 */
#include <string>
#include <vector>

#include "flow/level_complete_panel.h"
#include "flow/level_fain_panel.h"
#include "flow_world.h"

namespace {

using flow_testing::FlowWorldTest;

// coins is score + shotsLeft * 100: 7 points with 2 shots left give 7 + 200 = 207.
struct CompleteCase {
  int score;
  int shotsLeft;
  const char* breakdown;
  int coins;
};

// The TEST_F cases share this fixture but must not call GetParam(), which has a value only under
// TEST_P.
class LevelCompletePanelTest : public FlowWorldTest,
                               public ::testing::WithParamInterface<CompleteCase> {
 protected:
  void CompleteWith(int score, int shotsLeft) {
    hud().score = score;
    // numberofBalls counts shots used, not shots left: with 3 in the level and 2 left it becomes
    // 1.
    ball().numberofBalls = ball().BallInAlevel - shotsLeft;
    ClearTargets();
    hud().LevelComplete();
  }
  // The label's parent is what the panel shows and hides, so visibility is read there and not on
  // the label.
  engine::GameObject& coinDisplay() const {
    return completePanel().coinsLabel->transform().parent()->game_object();
  }
};

TEST_P(LevelCompletePanelTest, Timeline) {
  const CompleteCase& c = GetParam();
  store.set_int("CoinsPrefString", 40);
  store.set_int("TotalEarnings", 1000);
  StartLevel();
  CompleteWith(c.score, c.shotsLeft);
  EXPECT_EQ(completePanel().scoreLabel->text, c.breakdown);

  step_seconds(0.25f);
  EXPECT_NEAR(completePanel().canvasGroup->alpha, 0.5f, 0.05f);
  step_seconds(0.2f);
  // At 0.45 s the fade is nearly done, but the credit is not due and the stored 40 stands.
  EXPECT_FALSE(coinDisplay().active_self());
  EXPECT_EQ(GameSettings::CoinsAmount(), 40);

  // 0.5 s: credited, posted, and the coin display up.
  step_seconds(0.1f);
  EXPECT_EQ(completePanel().canvasGroup->alpha, 1.0f);
  EXPECT_TRUE(coinDisplay().active_self());
  EXPECT_EQ(GameSettings::CoinsAmount(), 40 + c.coins);
  EXPECT_EQ(GameSettings::TotalEarnings(), 1000 + c.coins);
  EXPECT_EQ(errors_containing("NO DB"), 2);  // the write and the read, not connected here

  // The steps add up to 1.7 s here and 1.8 s after the next one, so the button has to appear
  // between the two.
  step_seconds(1.15f);
  EXPECT_FALSE(completePanel().nextButton->active_self());
  step_seconds(0.1f);
  EXPECT_EQ(completePanel().coinsLabel->text, "x " + std::to_string(c.coins));
  EXPECT_TRUE(completePanel().nextButton->active_self());
  EXPECT_EQ(GameSettings::CoinsAmount(), 40 + c.coins);
}

INSTANTIATE_TEST_SUITE_P(
    ResultPanels, LevelCompletePanelTest,
    ::testing::Values(CompleteCase{0, 0, "Level Score: 0\nMoves Bonus: 0 x 100", 0},
                      CompleteCase{7, 2, "Level Score: 7\nMoves Bonus: 2 x 100", 207}));

TEST_F(LevelCompletePanelTest, CountUpShowsCeilingsUpToTheCredit) {
  StartLevel();
  CompleteWith(3, 0);
  std::vector<std::string> shown;
  for (int frame = 0; frame < 120; ++frame) {
    step();
    const std::string& text = completePanel().coinsLabel->text;
    // Records changes only, so a skipped number or a step backwards would alter the list.
    if (shown.empty() || shown.back() != text) shown.push_back(text);
    // 0.1 s into the count-up the value is 0.3: shown as 1.
    if (frame == 50) {
      EXPECT_EQ(text, "x 1");
    }
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"x 0", "x 1", "x 2", "x 3"}));
  EXPECT_EQ(GameSettings::CoinsAmount(), 3);
}

// At 1 s the coins are stored but the count-up is still running. Loading another scene then must
// neither lose the 207 nor credit it again.
TEST_F(LevelCompletePanelTest, LeavingAfterTheCreditKeepsTheCoins) {
  StartLevel();
  CompleteWith(7, 2);
  step_seconds(1.0f);
  world.load_scene(0);
  step_seconds(2.0f);
  EXPECT_EQ(GameSettings::CoinsAmount(), 207);
  EXPECT_EQ(GameSettings::TotalEarnings(), 207);
}

// The amount is random, so the test checks its range, 100 to 199, and that the label shows the
// same number that was stored.
TEST_F(LevelCompletePanelTest, ANegativeAmountIsReplacedByARandomOne) {
  StartLevel();
  completePanel().Open(-500, 0);
  step_seconds(2.0f);
  EXPECT_GE(GameSettings::CoinsAmount(), 100);
  EXPECT_LE(GameSettings::CoinsAmount(), 199);
  EXPECT_EQ(completePanel().coinsLabel->text, "x " + std::to_string(GameSettings::CoinsAmount()));
}

TEST_F(FlowWorldTest, FailPanelFadesInThenRevealsItsButtonsInTurn) {
  StartLevel();
  failPanel().game_object().set_active(true);
  step_seconds(0.25f);
  EXPECT_NEAR(failPanel().canvasGroup->alpha, 0.5f, 0.05f);
  EXPECT_FALSE(failPanel().adsButton->active_self());
  step_seconds(0.3f);
  EXPECT_EQ(failPanel().canvasGroup->alpha, 1.0f);
  EXPECT_TRUE(failPanel().adsButton->active_self());
  EXPECT_FALSE(failPanel().retryButton->active_self());
  step_seconds(0.5f);
  EXPECT_TRUE(failPanel().retryButton->active_self());
}

// No step follows the second activation, so the finished state has to be set on showing, not
// reached by resuming the reveal.
TEST_F(FlowWorldTest, FailPanelHiddenMidRevealComesBackComplete) {
  StartLevel();
  failPanel().game_object().set_active(true);
  step_seconds(0.3f);
  failPanel().game_object().set_active(false);
  step_seconds(3.0f);
  failPanel().game_object().set_active(true);
  EXPECT_EQ(failPanel().canvasGroup->alpha, 1.0f);
  EXPECT_TRUE(failPanel().adsButton->active_self());
  EXPECT_TRUE(failPanel().retryButton->active_self());
}

}  // namespace
