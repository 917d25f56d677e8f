#include "profile/free_coins.h"

#include <charconv>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "platform/storage/settings_store.h"

std::string FreeCoins::FormatTime(engine::DateTime time) {
  const engine::DateTime::Civil c = time.civil();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                c.minute, c.second);
  return text;
}

std::optional<engine::DateTime> FreeCoins::ParseTime(std::string_view text) {
  // Exactly "yyyy-MM-dd HH:mm:ss": the digits at fixed places, the separators between them.
  static constexpr std::string_view kPattern = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kPattern.size()) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return std::nullopt;
  }
  auto number = [&](size_t at, size_t length) {
    int value = 0;
    std::from_chars(text.data() + at, text.data() + at + length, value);
    return value;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  const engine::DateTime time =
      engine::DateTime::from_civil(year, month, day, hour, minute, second);
  if (time.civil().day != day) return std::nullopt;  // no 30 February
  return time;
}

std::optional<engine::DateTime> FreeCoins::LastRewardTime() {
  engine::World* world = engine::World::current();
  if (!world || !world->settings().has_key(PrefName)) return std::nullopt;
  const std::string text = world->settings().get_string(PrefName);
  std::optional<engine::DateTime> time = ParseTime(text);
  if (!time)
    engine::Log::error("FreeCoins: the stored " + std::string(PrefName) + " \"" + text +
                       "\" is not a date-time");
  return time;
}

void FreeCoins::LastRewardTime(engine::DateTime time) {
  engine::World* world = engine::World::current();
  if (!world) {
    engine::Log::error("no running game: the stored settings cannot be reached");
    return;
  }
  world->settings().set_string(PrefName, FormatTime(time));
  world->settings().flush();
}
