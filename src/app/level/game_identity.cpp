/*
 * Holds the one fixed record of the game's names that start-up hands to both the settings store
 * and the score database.
 */
#include "app/level/game_identity.h"

#include <string>

#include "leaderboard/leaderboard_database.h"

namespace app {

// Built on the first call and shared by every later one; the table names come from
// LeaderboardDatabase, so they are spelled in one place.
const engine::GameIdentity& game_identity() {
  static const engine::GameIdentity identity{
      .title = "Ricochet Paint",
      .tagline = "One shot. Every block painted.",
      .application_id = "com.ricochetpaint.game",
      .folder = "ricochet-paint",
      .environment_prefix = "RICOCHET_PAINT_",
      // Cut from Comfortaa Bold and renamed, as its licence asks (tools/fonts/).
      .title_font = "RicochetTitle-Bold.ttf",
      .score_table = {std::string(LeaderboardDatabase::LeaderboardEntryName),
                      {std::string(LeaderboardDatabase::LeaderboardScoreName),
                       std::string(LeaderboardDatabase::LeaderboardCountryName)}},
  };
  return identity;
}

}  // namespace app
