#pragma once

#include <string>
#include <string_view>

#include "platform/core/clock.h"

namespace engine {
class SettingsStore;
}

// The player's stored profile, typed: the values the settings object keeps about the player,
// their keys, defaults and how they read back. It lives in the world's settings store, which holds
// it in memory and writes it to the file behind the frames (platform/sqlite/
// background_settings_store.h), so a set never waits on the disk; Save() is for the moments
// that must not be lost, and returns once every earlier change is in the file.
//
// The class-level accessors the rest of the game knows (GameSettings.CoinsAmount, ...) are its
// public face.
class PlayerProfile {
 public:
  static constexpr std::string_view CoinsKey = "CoinsPrefString";
  static constexpr std::string_view TotalEarningsKey = "TotalEarnings";
  static constexpr std::string_view CurrentBallKey = "CurrentBall";
  static constexpr std::string_view CountryKey = "CountryPrefString";
  static constexpr std::string_view UsernameKey = "Username";
  static constexpr std::string_view SoundsKey = "SoundsPrefString";
  static constexpr std::string_view MusicKey = "MusicPrefString";
  static constexpr std::string_view VibrateKey = "VibratePrefString";
  static constexpr std::string_view ConsentKey = "GDPR";

  // The profile of the world running the caller (engine::World::current()).
  static PlayerProfile Current();

  // Counts (coins, lifetime earnings, levels completed) never read below 0 (stored_count.h).
  int Count(std::string_view key) const;
  int Number(std::string_view key, int fallback) const;
  void SetNumber(std::string_view key, int value);
  // A switch is on exactly when it holds 1; on when absent.
  bool Flag(std::string_view key) const;
  void SetFlag(std::string_view key, bool on);
  bool Has(std::string_view key) const;
  std::string Text(std::string_view key) const;
  void SetText(std::string_view key, std::string_view value);
  void Delete(std::string_view key);
  // The whole stored username value: name + "," + the encoded time `at`.
  void SetUsername(std::string_view name, engine::DateTime at);
  // Waits until every change made so far is in the file.
  void Save();

  // False outside a running game: reads give the defaults, writes are dropped.
  explicit operator bool() const { return store_ != nullptr; }

 private:
  explicit PlayerProfile(engine::SettingsStore* store) : store_(store) {}
  engine::SettingsStore* store_;
};
