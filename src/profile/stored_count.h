#pragma once

#include <string_view>

namespace engine {
class SettingsStore;
}

// A stored count (coins, lifetime earnings, levels completed) as the game may use it: a count
// is never below 0, so a negative one, which only an edited or damaged file holds, reads as 0
// and is reported once with an error line (again only when another negative value turns up).
int ReadStoredCount(const engine::SettingsStore& store, std::string_view key);
