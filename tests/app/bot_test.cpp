#include <gtest/gtest.h>

#include <sstream>

#include "app/bot/demo_run.h"
#include "app/bot/level_check.h"
#include "app/level/level_data.h"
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
TEST(LevelCheck, EveryShippedLevelIsSolvedAndItsParProvedInPlay) {
  engine::Log::capture();
  std::ostringstream out;
  std::vector<app::LevelCheckEntry> entries;
  bool all_good = app::check_levels(out, &entries);
  engine::Log::stop_capture();
  EXPECT_TRUE(all_good) << out.str();
  // One file for each of the 51 level scenes.
  ASSERT_EQ(entries.size(), 51u);
  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);  // the heading
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    SCOPED_TRACE(entry.file);
    EXPECT_TRUE(entry.ok());
    EXPECT_TRUE(entry.cleared);
    // A shot may touch more in play than the solver counts on, never less.
    EXPECT_LE(entry.shots_used, entry.par);
    EXPECT_EQ(entry.recorded_par, entry.par);
    EXPECT_GE(entry.shots_granted, entry.par);
    EXPECT_LE(entry.shots_granted - entry.par, app::allowed_spare_shots(static_cast<int>(i) + 1));
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_NE(line.find(entry.file), std::string::npos) << line;
    EXPECT_NE(line.find("\"" + entry.title + "\""), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 2), "ok") << line;
  }
}

TEST(LevelCheck, GrantsFewerSpareShotsFurtherAlongTheRamp) {
  const struct {
    int level, spare;
  } cases[] = {{1, 3}, {10, 3}, {11, 2}, {25, 2}, {26, 1}, {51, 1}};
  for (const auto& c : cases) EXPECT_EQ(app::allowed_spare_shots(c.level), c.spare) << c.level;
}

TEST(LevelCheck, PaintMustStandOutFromEveryTargetAndFloor) {
  app::LevelData level;
  level.paint = {1, 0.2f, 0.55f, 1};
  level.floor_color = {0.95f, 0.94f, 0.9f, 1};
  app::TargetDesc target;
  target.color = {0.2f, 0.7f, 0.65f, 1};
  level.targets = {target};
  EXPECT_TRUE(app::color_faults(level, {}).empty());
  // A target in the Candy path's own pink is fine: the path's dark rim reads over it.
  app::LevelData own_colour = level;
  own_colour.paint = {0.2f, 0.5f, 1.0f, 1};
  own_colour.targets[0].color = {1.0f, 0.42f, 0.7f, 1};
  EXPECT_TRUE(app::color_faults(own_colour, {}).empty())
      << testing::PrintToString(app::color_faults(own_colour, {}));

  const struct {
    const char* what;
    engine::Color target;
    std::vector<engine::Color> floors;  // the grounds the level may be shown on
    const char* fault;
  } cases[] = {
      {"a target in nearly the paint's pink", {1, 0.3f, 0.6f, 1}, {}, "paint and target"},
      {"a ground in the paint's pink", target.color, {{0.95f, 0.25f, 0.55f, 1}}, "paint and floor"},
      {"a ground as dark as a ball's path",
       target.color,
       {{0.24f, 0.25f, 0.3f, 1}},
       "path of 07Zebra and floor"},
      // Over a target neither the dark path nor its near-black rim would read.
      {"a target as dark as a ball's path", {0.22f, 0.22f, 0.26f, 1}, {}, "path of 07Zebra"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app::LevelData bad = level;
    bad.targets[0].color = c.target;
    std::string all;
    for (const std::string& f : app::color_faults(bad, c.floors)) all += f + "\n";
    EXPECT_NE(all.find(c.fault), std::string::npos) << all;
  }
}
}  // namespace
