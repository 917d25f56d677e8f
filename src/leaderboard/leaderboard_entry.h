#pragma once

#include <cstdint>
#include <string>

// One row of the score table as read.
struct LeaderboardEntry {
  std::string username;  // the player's key: the whole stored username value
  int32_t score = 0;
  int32_t countryIndex = -1;

  LeaderboardEntry() = default;
  LeaderboardEntry(std::string username, int32_t score, int32_t countryIndex)
      : username(std::move(username)), score(score), countryIndex(countryIndex) {}
  bool operator==(const LeaderboardEntry&) const = default;
};
