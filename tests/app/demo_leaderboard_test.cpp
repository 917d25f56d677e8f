/*
 * Plays the demo from start to finish against a score database in a temporary folder. Three scopes
 * share that folder: the first seeds two rivals, the second plays a level and notes the earnings,
 * and the third builds a new world and checks the standings. Each scope destroys its database or
 * world before the next one starts.
 */
#include "app/bot/demo_leaderboard.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/bot/demo_run.h"
#include "app/game_options.h"
#include "app/level/game_scenes.h"
#include "leaderboard/leaderboard_canvas.h"
#include "leaderboard/leaderboard_database.h"
#include "platform/cloud/database_reference.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "platform/sqlite/embedded_tree_database.h"
#include "profile/game_settings.h"

namespace {

namespace fs = std::filesystem;

// Two runs of the demo on one data folder, with the score table kept on this device: the first
// completes a level and writes the player's entry, the second reads it back at its rank.
TEST(DemoLeaderboardTest, ACompletedLevelReachesTheTableAndTheNextRunReadsItBack) {
  // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
  std::string pattern = (fs::temp_directory_path() / "rp-demo-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  unsetenv("RICOCHET_PAINT_LEADERBOARD");
  {
    engine::EmbeddedTreeDatabase table(dir / "scores.db");
    const auto scores = engine::DatabaseReference(table).Child("Leaderboard Scores");
    // The rivals' scores of 1000000 and 1 bracket the player, who must land between them whatever
    // the level pays.
    scores.Child("Ahead,1").Child("S").SetValueAsync(1000000);
    scores.Child("Ahead,1").Child("C").SetValueAsync(0);
    scores.Child("Behind,1").Child("S").SetValueAsync(1);
    scores.Child("Behind,1").Child("C").SetValueAsync(0);
  }
  // One capture spans both runs, so the check for "NO DB" at the end covers each of them.
  engine::Log::capture();
  app::GameOptions options;
  options.data_dir = dir.string();
  options.level = 1;

  int earned = 0;
  {
    engine::World world;
    app::prepare_game_world(world, options);
    app::name_demo_player();
    app::settle_leaderboard(world);
    const app::DemoResult result = app::run_demo(world, nullptr);
    ASSERT_EQ(result.outcome, app::BotPlayer::Outcome::Complete);
    app::settle_leaderboard(world);
    earned = GameSettings::TotalEarnings();
    // Earnings of 1 would only tie with "Behind", and the rank checked below would no longer be
    // certain.
    ASSERT_GT(earned, 1);
  }
  {
    engine::World world;
    app::prepare_game_world(world, options);
    app::settle_leaderboard(world);
    const auto& entries = GameSettings::gameSettings->leaderboard()->database()->leaderboardEntries;
    ASSERT_EQ(entries.size(), 3u);
    // Entries count from zero and run from the highest score down, so index 1 is the "#2" in the
    // printed line.
    EXPECT_EQ(entries[1], LeaderboardEntry(GameSettings::Username(), earned, -1));
    EXPECT_EQ(GameSettings::DisplayName(entries[1].username), "DemoBot");
    std::ostringstream out;
    app::print_leaderboard(out);
    EXPECT_NE(out.str().find("DemoBot with " + std::to_string(earned) + " is #2 of the top 10"),
              std::string::npos)
        << out.str();
  }
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, "NO DB"), 0);
  engine::Log::stop_capture();
  fs::remove_all(dir);
}

}  // namespace
