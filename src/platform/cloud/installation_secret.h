#pragma once

#include <string>
#include <string_view>

namespace engine {

class SettingsStore;

// This installation's secret for the online score table: 32 random bytes as hex, made once and
// kept in the stored settings. It proves that later writes to the player's entry come from
// the same installation; it is never logged or shown.
inline constexpr std::string_view kLeaderboardSecretKey = "LeaderboardSecret";
std::string installation_secret(SettingsStore& settings);

}  // namespace engine
