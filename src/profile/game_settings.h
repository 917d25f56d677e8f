#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/scene/world_local.h"
#include "profile/player_profile.h"
#include "profile/settings_fold_out.h"
#include "profile/shared_services.h"

// The one persistent object, and the face the rest of the game knows its shared parts by:
// - the stored profile: PlayerProfile's values under the names below;
// - the settings fold-out: a SettingsFoldOut on the same object (foldOut()), whose controls
//   are reached through this object's too;
// - the shared screens and managers (SharedServices, whose members are this object's).
// The first one created is the single instance and survives every scene load; later copies
// remove themselves.
class GameSettings : public engine::Component, public SharedServices {
 public:
  // --- Stored profile keys ---
  static constexpr std::string_view CoinsPrefString = PlayerProfile::CoinsKey;
  static constexpr std::string_view TotalEarningsPrefString = PlayerProfile::TotalEarningsKey;
  static constexpr std::string_view CurrentBallPrefString = PlayerProfile::CurrentBallKey;
  static constexpr std::string_view CountryPrefString = PlayerProfile::CountryKey;
  static constexpr std::string_view UsernamePrefString = PlayerProfile::UsernameKey;
  static constexpr std::string_view SoundsPrefString = PlayerProfile::SoundsKey;
  static constexpr std::string_view MusicPrefString = PlayerProfile::MusicKey;
  static constexpr std::string_view VibratePrefString = PlayerProfile::VibrateKey;
  static constexpr std::string_view PrefStringGDPR = PlayerProfile::ConsentKey;
  static constexpr int DefaultCoinsAmount = 0;

  // --- Stored profile: the face of PlayerProfile; reads come from memory, writes reach the
  // file behind the frames (the consent answer and the username are saved before they return) ---
  // Getter and setter share the name: CoinsAmount() reads, CoinsAmount(n) writes.
  static int CoinsAmount();
  static void CoinsAmount(int value);
  // All coins ever earned from levels: the leaderboard score.
  static int TotalEarnings();
  static void TotalEarnings(int value);
  static int CurrentBallIndex();
  static void CurrentBallIndex(int value);
  // Index into Flags(); -1 while no country is chosen.
  static int CountryIndex();
  static void CountryIndex(int value);
  // Switches: on exactly when the stored flag is 1 (on when absent).
  static bool SoundsStatus();
  static bool MusicStatus();
  static bool VibrateStatus();
  // The consent question has been answered.
  static bool GDPR_SET();
  static bool GDPRON();
  static void GDPRON(bool value);
  // The whole stored username value: the typed name, a comma and the encoded time at which it
  // was stored; the player's key on the leaderboard. Empty until a name is stored.
  static std::string Username();
  // Stores name + "," + the encoded current local time.
  static void Username(std::string_view name);
  // The part of a stored username value that screens show: the text before the first comma
  // (all of it when there is none).
  static std::string DisplayName(std::string_view usernameValue);

  // --- Single instance ---
  static engine::WorldInstance<GameSettings> gameSettings;
  static constexpr engine::Color ColorOn = SettingsFoldOut::ColorOn;
  static constexpr engine::Color ColorOff = SettingsFoldOut::ColorOff;

  // The fold-out on this object; made with the first call when the scene has none.
  SettingsFoldOut& foldOut();
  // The texture of the ball in use; none (with an error line) when the stored index has no
  // texture.
  engine::TexturePtr CurrentBallTexture() const { return BallTextureAt(CurrentBallIndex()); }

  // --- Fold-out controls ---
  void Sounds() { foldOut().Sounds(); }
  void Music() { foldOut().Music(); }
  void Vibrate() { foldOut().Vibrate(); }
  void ShowHideSettings() { foldOut().ShowHideSettings(); }
  // Opens the game's page in the store.
  void Rate();

  const engine::MethodTable* schedulable_methods() const override;
  void on_create() override;
  void on_start() override;
  void on_update() override;

 private:
  friend class SettingsFoldOut;  // the switches' setters
  static void SoundsStatus(bool value);
  static void MusicStatus(bool value);
  static void VibrateStatus(bool value);

  engine::Routine StartUp();
  // Development command, schedulable by name: adds 100..999 to the lifetime earnings and
  // writes them to the leaderboard.
  void AddRandomScore();

  engine::Ref<SettingsFoldOut> foldOut_;
  // Copies made by later loads of the menu scene, removed in this instance's next frame step:
  // at their creation the scene builder may still be filling them in.
  std::vector<engine::Ref<engine::GameObject>> duplicates_;
};
