#pragma once

#include <string>
#include <vector>

#include "leaderboard/leaderboard_database.h"
#include "leaderboard/leaderboard_entry.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"

// One row of the leaderboard screen: rank, name and flag, and the score.
class LeaderboardEntryUI : public engine::Component {
 public:
  static constexpr engine::Color OwnRowColor{0, 0, 0, 0.7f};
  static constexpr engine::Color OtherRowColor{0, 0, 0, 0.4f};

  engine::Ref<engine::Image> thisImage;
  engine::Ref<engine::RichText> usernameText;
  engine::Ref<engine::RichText> scoreText;
  bool dontIncludeRank = false;

  // username is the name-and-flag text; the rank is the row's place among its siblings.
  void Set(const std::string& username, int score, bool ownEntry);
};

// The leaderboard screen: the top scores last read and the player's own row.
class LeaderboardCanvas : public engine::Component {
 public:
  static constexpr std::string_view LoadingMessage = "Loading data. Please try again.";

  engine::Ref<LeaderboardDatabase> leaderboardDatabase;
  engine::Ref<engine::GameObject> panel;
  engine::Ref<LeaderboardEntryUI> personalEntry;
  std::vector<engine::Ref<LeaderboardEntryUI>> entries;

  LeaderboardDatabase* database() const { return leaderboardDatabase.get(); }

  // Opens the screen once a read has delivered data; until then says so in the toast.
  void Open();
  // Fills the rows from entries, highest score first.
  void Populate(const std::vector<LeaderboardEntry>& leaderboardEntries);
};
