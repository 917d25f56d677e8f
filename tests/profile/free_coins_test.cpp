#include "profile/free_coins.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/core/game_object.h"
#include "platform/device/number_format.h"
#include "profile/coins_text.h"
#include "profile/game_settings.h"
#include "support/world_fixture.h"

namespace {

using engine::TimeSpan;

TimeSpan Hours(double h) {
  return TimeSpan::from_seconds(h * 3600);
}

// A panel with a 24-hour wait, its labels, button, coin label and count-up panel. It starts
// on the first step; the fixture's clock stands still unless a test moves it.
class FreeCoinsTest : public testing_support::WorldTest {
 protected:
  FreeCoinsTest() {
    auto& o = object("Daily Reward");
    coins = &o.add_component<FreeCoins>();
    coins->rewardHours = 24;
    coins->rewardSeconds = 0;
    coins->timeTMP = object("Time", &o.transform()).add_component<engine::RichText>();
    coins->messageTMP = object("Message", &o.transform()).add_component<engine::RichText>();
    coins->buttonImage = object("Button", &o.transform()).add_component<engine::Image>();
    auto& label = object("Coins", &o.transform());
    coins->coinsText = label.add_component<CoinsText>();
    coins->coinsText->text = label.add_component<engine::RichText>();
    coins->rewardPanel = object("Reward Panel", &o.transform());
    coins->rewardPanel->set_active(false);
  }

  std::string Time() const { return coins->timeTMP->text; }
  bool Ready() const {
    return Time() == "GET COINS" && coins->messageTMP->text == "REWARD READY" &&
           coins->buttonImage->color == coins->enableColor;
  }
  bool CountingDown(const std::string& time) const {
    return Time() == time && coins->messageTMP->text == "Next Daily\nReward in" &&
           coins->buttonImage->color == FreeCoins::CountdownColor;
  }
  std::string Stored() const { return store.get_string("LastRewardTime"); }
  // A claim made `ago` before the start, then the first frame.
  void StartAfterClaim(TimeSpan ago) {
    FreeCoins::LastRewardTime(clock.now() - ago);
    step();
  }

  FreeCoins* coins = nullptr;
};

TEST_F(FreeCoinsTest, AFirstRunStoresTheTimeAndCountsDownTheWholeInterval) {
  step();
  EXPECT_EQ(Stored(), "2024-01-01 00:00:00");
  EXPECT_TRUE(CountingDown("1.00:00:00"));
  clock.advance(TimeSpan::from_seconds(1.5));
  step_seconds(1);  // the next tick
  EXPECT_TRUE(CountingDown("23:59:58"));
}

TEST_F(FreeCoinsTest, TheCountdownTicksEverySecondUntilTheRewardIsReady) {
  StartAfterClaim(Hours(1.5));
  EXPECT_TRUE(CountingDown("22:30:00"));
  clock.advance(Hours(22.5 - 0.5 / 3600));
  step_seconds(1);
  EXPECT_TRUE(CountingDown("00:00:00"));  // half a second left, cut to whole seconds
  clock.advance(TimeSpan::from_seconds(1));
  step_seconds(1);
  EXPECT_TRUE(Ready());
  clock.advance(Hours(1000));
  step_seconds(1);
  EXPECT_TRUE(Ready());
}

TEST_F(FreeCoinsTest, TheCountdownShowsDaysFromOneDayOn) {
  struct Case {
    double seconds;
    const char* shown;
  };
  const Case cases[] = {{0, "00:00:00"},
                        {59.9, "00:00:59"},
                        {3600 * 10 + 62, "10:01:02"},
                        {86400, "1.00:00:00"},
                        {86400 + 2 * 3600 + 3 * 60 + 4, "1.02:03:04"},
                        {86400 * 12.5, "12.12:00:00"}};
  for (const Case& c : cases)
    EXPECT_EQ(FreeCoins::FormatCountdown(TimeSpan::from_seconds(c.seconds)), c.shown) << c.seconds;
}

TEST_F(FreeCoinsTest, AClaimCountsTheBalanceUpByAHundredAndStartsTheNextWait) {
  GameSettings::CoinsAmount(1234);
  StartAfterClaim(Hours(25));
  ASSERT_TRUE(Ready());
  clock.advance(TimeSpan::from_seconds(7));
  coins->GetCoins();
  // Spent at once: the time is stored and the countdown shows the whole wait.
  EXPECT_EQ(Stored(), "2024-01-01 00:00:07");
  EXPECT_TRUE(CountingDown("1.00:00:00"));
  EXPECT_TRUE(coins->rewardPanel->active_self());
  coins->GetCoins();  // a second press during the wait does nothing
  step_seconds(0.5f);
  EXPECT_EQ(GameSettings::CoinsAmount(), 1234);
  step_seconds(0.5f);
  EXPECT_NEAR(GameSettings::CoinsAmount(), 1284, 2);
  EXPECT_EQ(coins->coinsText->text->text, engine::format_whole_number(GameSettings::CoinsAmount()));
  step_seconds(0.6f);
  EXPECT_EQ(GameSettings::CoinsAmount(), 1334);
  coins->GetCoins();
  step_seconds(2);
  EXPECT_EQ(GameSettings::CoinsAmount(), 1334);
  coins->Close();
  EXPECT_FALSE(coins->rewardPanel->active_self());
}

TEST_F(FreeCoinsTest, CoinsWonElsewhereDuringTheCountUpAreKept) {
  GameSettings::CoinsAmount(500);
  StartAfterClaim(Hours(30));
  coins->GetCoins();
  step_seconds(1);
  GameSettings::CoinsAmount(GameSettings::CoinsAmount() + 40);  // a level credited meanwhile
  step_seconds(1);
  EXPECT_EQ(GameSettings::CoinsAmount(), 640);
}

TEST_F(FreeCoinsTest, AClaimNearTheLimitStopsAtTheLimit) {
  GameSettings::CoinsAmount(INT_MAX - 30);
  StartAfterClaim(Hours(30));
  coins->GetCoins();
  step_seconds(2);
  EXPECT_EQ(GameSettings::CoinsAmount(), INT_MAX);
}

// A stored time that cannot be read makes the reward ready; the claim stores a sound one, so
// it pays once.
TEST_F(FreeCoinsTest, AnUnreadableStoredTimeNeitherBlocksNorPaysTwice) {
  for (const char* text : {"", "yesterday", "2024-13-01 00:00:00", "24.12.2026 10:00:00"}) {
    SCOPED_TRACE(text);
    store.set_string("LastRewardTime", text);
    coins->cancel_invoke("Tick");
    coins->game_object().set_active(false);
    coins->game_object().set_active(true);
    step();
    EXPECT_TRUE(Ready());
    EXPECT_EQ(errors_containing("is not a date-time"), 1);
    engine::Log::clear_captured();
    GameSettings::CoinsAmount(0);
    coins->GetCoins();
    coins->GetCoins();
    step_seconds(2);
    EXPECT_EQ(GameSettings::CoinsAmount(), 100);
    EXPECT_TRUE(CountingDown("1.00:00:00"));
  }
}

// The clock was set back behind the last claim: the wait starts again from now, once, and is
// never longer than one interval.
TEST_F(FreeCoinsTest, AClaimInTheFutureRestartsTheWaitFromNow) {
  StartAfterClaim(Hours(-24 * 365));
  EXPECT_TRUE(CountingDown("1.00:00:00"));
  EXPECT_EQ(Stored(), "2024-01-01 00:00:00");
  coins->GetCoins();
  EXPECT_TRUE(CountingDown("1.00:00:00"));
  clock.advance(Hours(24 + 1.0 / 3600));
  step_seconds(1);
  EXPECT_TRUE(Ready());
}

TEST_F(FreeCoinsTest, TheTickingResumesWhenThePanelIsShownAgain) {
  StartAfterClaim(Hours(23));
  EXPECT_TRUE(CountingDown("01:00:00"));
  coins->game_object().set_active(false);
  step_seconds(2);  // the tick due meanwhile is dropped
  clock.advance(Hours(2));
  coins->game_object().set_active(true);
  step();
  EXPECT_TRUE(Ready());
}

TEST_F(FreeCoinsTest, TheDevelopmentCommandForgetsTheClaim) {
  StartAfterClaim(Hours(30));
  coins->invoke("ClearPref", 0);
  step();
  EXPECT_FALSE(store.has_key("LastRewardTime"));
}

TEST_F(FreeCoinsTest, CoinLabelsFollowTheBalanceWithinHalfASecond) {
  auto& label = object("Label");
  auto& coins_text = label.add_component<CoinsText>();
  coins_text.text = label.add_component<engine::RichText>();
  GameSettings::CoinsAmount(1234567);
  step_seconds(0.15f);
  EXPECT_EQ(coins_text.text->text, engine::format_whole_number(1234567));
  GameSettings::CoinsAmount(7);
  step_seconds(0.5f);
  EXPECT_EQ(coins_text.text->text, "7");
  GameSettings::CoinsAmount(-5);  // as only an edited file holds it: read as 0
  step_seconds(0.5f);
  EXPECT_EQ(coins_text.text->text, "0");
}

}  // namespace
