#include "profile/free_coins.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/scene/world.h"
#include "platform/storage/settings_store.h"
#include "platform/tween/tween.h"
#include "profile/game_settings.h"

// --- The stored time ---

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

std::string FreeCoins::FormatCountdown(engine::TimeSpan remaining) {
  const engine::TimeSpan whole{remaining.ticks -
                               remaining.ticks % engine::TimeSpan::kTicksPerSecond};
  char text[48];
  if (whole.days() >= 1)
    std::snprintf(text, sizeof text, "%d.%02d:%02d:%02d", whole.days(), whole.hours(),
                  whole.minutes(), whole.seconds());
  else
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", whole.hours(), whole.minutes(),
                  whole.seconds());
  return text;
}

// --- The panel ---

const engine::MethodTable* FreeCoins::schedulable_methods() const {
  static const auto table = engine::MethodTable::of<FreeCoins>(
      {{"Tick", &FreeCoins::Tick}, {"ClearPref", &FreeCoins::ClearPref}});
  return &table;
}

void FreeCoins::on_start() {
  // A new player waits one full interval for the first reward.
  if (!world().settings().has_key(PrefName)) LastRewardTime(world().clock().now());
  ticking_ = true;
  Tick();
}

void FreeCoins::on_enable() {
  // A call due while the panel was hidden was dropped: the ticking starts again.
  if (!ticking_) return;
  cancel_invoke("Tick");
  Tick();
}

engine::TimeSpan FreeCoins::Interval() const {
  const int64_t seconds = std::max<int64_t>(
      0, int64_t{rewardHours} * 3600 + int64_t{rewardMinutes} * 60 + rewardSeconds);
  return {seconds * engine::TimeSpan::kTicksPerSecond};
}

engine::TimeSpan FreeCoins::Remaining() {
  const engine::DateTime now = world().clock().now();
  std::optional<engine::DateTime> last;
  if (!world().settings().has_key(PrefName)) {
    last = now;  // forgotten (the development command): a full wait, as for a new player
    LastRewardTime(now);
  } else if (last = LastRewardTime(); !last) {
    // Unreadable: the player loses nothing, and the claim stores a time that reads back.
    last = now - Interval() - engine::TimeSpan::from_seconds(1);
    LastRewardTime(*last);
  } else if (*last > now) {
    engine::Log::info("FreeCoins: the clock is behind the last claim; the wait starts now");
    last = now;
    LastRewardTime(now);
  }
  return (*last + Interval()) - now;
}

void FreeCoins::Tick() {
  const engine::TimeSpan remaining = Remaining();
  const bool ready = remaining.ticks < 0;
  if (timeTMP) timeTMP->text = ready ? std::string(ReadyTime) : FormatCountdown(remaining);
  if (messageTMP) messageTMP->text = std::string(ready ? ReadyMessage : NextMessage);
  if (buttonImage) buttonImage->color = ready ? enableColor : CountdownColor;
  invoke("Tick", 1);
}

void FreeCoins::GetCoins() {
  if (Remaining().ticks > 0) return;
  Animate();
  cancel_invoke("Tick");
  // Spent from the moment of the press, before the count-up ends.
  LastRewardTime(world().clock().now());
  Tick();
}

void FreeCoins::Animate() {
  if (rewardPanel) rewardPanel->set_active(true);
  // Each step adds what it counted, so coins won elsewhere meanwhile are kept.
  engine::tween_value(*this, 0, RewardCoins, 1)
      .delay(0.5f)
      .on_update([this, counted = 0](float value) mutable {
        const int now_counted = static_cast<int>(std::nearbyint(value));  // halves to even
        SetCoins(now_counted - counted);
        counted = now_counted;
      })
      // The steps were written behind the frames, in a commit or a few: the whole reward is
      // in the file once the count-up ends.
      .on_complete([this] { world().settings().flush(); });
}

void FreeCoins::SetCoins(int added) {
  if (added != 0)
    GameSettings::CoinsAmount(engine::saturating_add(GameSettings::CoinsAmount(), added));
  if (coinsText) coinsText->SetText();
}

void FreeCoins::Close() {
  if (rewardPanel) rewardPanel->set_active(false);
}

void FreeCoins::ClearPref() {
  world().settings().delete_key(PrefName);
  world().settings().flush();
}
