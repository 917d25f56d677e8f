#include "leaderboard/leaderboard_database.h"

#include "platform/core/log.h"

void LeaderboardDatabase::ReadData() {
  engine::Log::error("NO DB");
}

void LeaderboardDatabase::WriteData(std::string_view /*username*/, int32_t /*score*/,
                                    int32_t /*country*/) {
  engine::Log::error("NO DB");
}
