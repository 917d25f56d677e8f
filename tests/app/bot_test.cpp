#include <gtest/gtest.h>

#include <sstream>

#include "app/bot/demo_run.h"
#include "app/bot/level_check.h"
#include "app/level_fixture.h"
#include "profile/game_settings.h"

namespace {

using testing_support::LevelTest;

TEST_F(LevelTest, TheBotClearsALevelAndTheGameStoresWhatItEarned) {
  store.set_int(GameSettings::CoinsPrefString, 40);
  start_level(2);
  std::ostringstream out;
  app::DemoResult result = app::run_demo(world, &out);

  ASSERT_EQ(result.outcome, app::BotPlayer::Outcome::Complete) << out.str();
  EXPECT_EQ(result.file, "levels/02.json");
  int fired = static_cast<int>(result.shots.size());
  int hit = 0;
  for (const auto& shot : result.shots) hit += shot.hit;
  EXPECT_EQ(hit, result.targets);
  EXPECT_GE(result.score, result.targets);  // a target touched twice counts twice

  const int earned = result.score + 100 * (result.shots_granted - fired);
  EXPECT_EQ(result.coins_credited, earned);
  EXPECT_EQ(store.get_int(GameSettings::CoinsPrefString), 40 + earned);
  EXPECT_EQ(store.get_int(GameSettings::TotalEarningsPrefString), earned);
  EXPECT_EQ(store.get_int("LevelNumber"), 2);

  EXPECT_NE(out.str().find("LEVEL 2 (levels/02.json"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("shot 1 of "), std::string::npos);
  EXPECT_NE(out.str().find("level complete: score " + std::to_string(result.score)),
            std::string::npos);
}

// Each level gets a fresh world of its own, so no fixture world stands beside them.
TEST(LevelCheck, EveryShippedLevelIsValidAndClearedByTheBotWithTheShotsItGrants) {
  engine::Log::capture();
  std::ostringstream out;
  std::vector<app::LevelCheckEntry> entries;
  bool all_good = app::check_levels(out, &entries);
  engine::Log::stop_capture();
  EXPECT_TRUE(all_good) << out.str();
  EXPECT_GE(entries.size(), 3u);
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.file);
    EXPECT_TRUE(entry.valid);
    EXPECT_TRUE(entry.cleared);
    EXPECT_LE(entry.shots_used, entry.shots_granted);
  }
}

}  // namespace
