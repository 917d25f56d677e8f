#include "profile/stored_count.h"

#include <map>
#include <string>

#include "platform/core/log.h"
#include "platform/storage/settings_store.h"

int ReadStoredCount(const engine::SettingsStore& store, std::string_view key) {
  const int value = store.get_int(key, 0);
  if (value >= 0) return value;
  // Accessors read the store on every call: the same bad value is told of once.
  static std::map<std::string, int, std::less<>> reported;
  auto [it, added] = reported.try_emplace(std::string(key), value);
  if (added || it->second != value) {
    it->second = value;
    engine::Log::error("Settings: the stored " + std::string(key) + " is negative (" +
                       std::to_string(value) + "); it reads as 0");
  }
  return 0;
}
