#include <gtest/gtest.h>

#include <string>

#include "leaderboard/leaderboard_canvas.h"
#include "leaderboard/leaderboard_database.h"
#include "support/world_fixture.h"

namespace {

class LeaderboardTest : public testing_support::WorldTest {
 protected:
  LeaderboardTest() {
    auto& screen = object("Leaderboard");
    canvas = &screen.add_component<LeaderboardCanvas>();
    database = &object("Database", &screen.transform()).add_component<LeaderboardDatabase>();
    canvas->leaderboardDatabase = database;
    auto& list = object("Rows", &screen.transform());
    for (int i = 0; i < 10; ++i) {
      auto& row = object("Row", &list.transform()).add_component<LeaderboardEntryUI>();
      row.thisImage = &row.game_object().add_component<engine::Image>();
      row.usernameText = &object("Name", &row.transform()).add_component<engine::RichText>();
      row.scoreText = &object("Score", &row.transform()).add_component<engine::RichText>();
      canvas->entries.push_back(row);
    }
  }

  LeaderboardCanvas* canvas;
  LeaderboardDatabase* database;
};

TEST_F(LeaderboardTest, NotConnectedReadsAndWritesOnlyLogNoDb) {
  database->WriteData("Bob,AMAAmVwK3Ag=", 500, 3);
  database->ReadData();
  EXPECT_EQ(errors_containing("NO DB"), 2);
  EXPECT_FALSE(database->HasData());
}

TEST_F(LeaderboardTest, PopulateShowsOneRowPerEntryWithRankNameAndScore) {
  store.set_string("Username", "Ann,AMAAmVwK3Ag=");
  canvas->Populate({{"Ann,AMAAmVwK3Ag=", 1234567, 0}, {"Bo,b,x", 900, 1}, {"Cy,y", 5, 2}});
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(canvas->entries[i]->game_object().active_self(), i < 3) << i;
  EXPECT_EQ(canvas->entries[0]->scoreText->text, "Score: 1,234,567");
  EXPECT_EQ(canvas->entries[1]->usernameText->text, "2. Bo <sprite=0>");
  EXPECT_EQ(canvas->entries[0]->thisImage->color.a, 0.7f);  // the player's own row
  EXPECT_EQ(canvas->entries[1]->thisImage->color.a, 0.4f);
}

}  // namespace
