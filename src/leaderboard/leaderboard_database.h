#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "leaderboard/leaderboard_entry.h"
#include "platform/core/component.h"

// The client of the shared score table. This build has no cloud database to connect to, so
// the client stays not connected for the whole run: reads and writes log "NO DB" and change
// nothing, and the screen keeps answering that its data is loading.
class LeaderboardDatabase : public engine::Component {
 public:
  static constexpr std::string_view LeaderboardEntryName = "Leaderboard Scores";
  static constexpr std::string_view LeaderboardScoreName = "S";
  static constexpr std::string_view LeaderboardCountryName = "C";

  int32_t resultCount = 10;                          // how many top scores a read fetches
  std::vector<LeaderboardEntry> leaderboardEntries;  // last successful read, highest first

  bool HasData() const { return !leaderboardEntries.empty(); }

  // Fetches the top resultCount scores; the screen is refreshed when they arrive.
  void ReadData();
  // Writes one player's score and country under their key.
  void WriteData(std::string_view username, int32_t score, int32_t country);
};
