/*
 * Passes reads and writes of the stored player values to the profile of the running world, and
 * keeps one settings object alive for all scenes. The instance created first records itself and is
 * kept across loads; a later copy switches itself off and hands its object to that instance, whose
 * next update removes it. One second after the start the fold-out is closed and the inactive
 * children come up. No profile value is cached here, so a change made elsewhere shows in the next
 * read.
 */
#include "profile/game_settings.h"

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/scene/world.h"
#include "platform/storage/settings_store.h"
#include "profile/player_profile.h"

engine::WorldInstance<GameSettings> GameSettings::gameSettings;

// --- Stored profile: the typed profile of the running world ---

int GameSettings::CoinsAmount() {
  // Count takes no fallback and gives 0 for a missing key, so a different default would have no
  // effect; the build stops instead.
  static_assert(DefaultCoinsAmount == 0, "a missing balance reads as a count does");
  return PlayerProfile::Current().Count(CoinsPrefString);
}
void GameSettings::CoinsAmount(int value) {
  PlayerProfile::Current().SetNumber(CoinsPrefString, value);
}
int GameSettings::TotalEarnings() {
  return PlayerProfile::Current().Count(TotalEarningsPrefString);
}
void GameSettings::TotalEarnings(int value) {
  PlayerProfile::Current().SetNumber(TotalEarningsPrefString, value);
}
int GameSettings::CurrentBallIndex() {
  return PlayerProfile::Current().Number(CurrentBallPrefString, 0);
}
void GameSettings::CurrentBallIndex(int value) {
  PlayerProfile::Current().SetNumber(CurrentBallPrefString, value);
}
int GameSettings::CountryIndex() {
  // The fallback -1 lies outside every list, so GetIndex answers it with the number of glyphs,
  // which is no flag's index.
  return PlayerProfile::Current().Number(CountryPrefString, -1);
}
void GameSettings::CountryIndex(int value) {
  PlayerProfile::Current().SetNumber(CountryPrefString, value);
}

bool GameSettings::SoundsStatus() {
  return PlayerProfile::Current().Flag(SoundsPrefString);
}
void GameSettings::SoundsStatus(bool value) {
  PlayerProfile::Current().SetFlag(SoundsPrefString, value);
}
bool GameSettings::MusicStatus() {
  return PlayerProfile::Current().Flag(MusicPrefString);
}
void GameSettings::MusicStatus(bool value) {
  PlayerProfile::Current().SetFlag(MusicPrefString, value);
}
bool GameSettings::VibrateStatus() {
  return PlayerProfile::Current().Flag(VibratePrefString);
}
void GameSettings::VibrateStatus(bool value) {
  PlayerProfile::Current().SetFlag(VibratePrefString, value);
}

bool GameSettings::GDPR_SET() {
  // Asks for presence, not value: Flag reads an absent key as on, so GDPRON alone cannot tell an
  // unanswered question from a yes.
  return PlayerProfile::Current().Has(PrefStringGDPR);
}
bool GameSettings::GDPRON() {
  return PlayerProfile::Current().Flag(PrefStringGDPR);
}
void GameSettings::GDPRON(bool value) {
  PlayerProfile profile = PlayerProfile::Current();
  profile.SetFlag(PrefStringGDPR, value);
  profile.Save();  // the player's answer
}

std::string GameSettings::Username() {
  return PlayerProfile::Current().Text(UsernamePrefString);
}

void GameSettings::Username(std::string_view name) {
  engine::World* world = engine::World::current();
  PlayerProfile profile = PlayerProfile::Current();
  // The world supplies the clock for the time stamp, so it is checked before the clock is touched.
  if (!world || !profile) return;
  profile.SetUsername(name, world->clock().now());
  profile.Save();
}

std::string GameSettings::DisplayName(std::string_view usernameValue) {
  // "Ann,xyz" gives "Ann". Without a comma find returns npos, and substr then takes the whole
  // text.
  return std::string(usernameValue.substr(0, usernameValue.find(',')));
}

// --- Single instance and start-up ---

const engine::MethodTable* GameSettings::schedulable_methods() const {
  static const auto table =
      engine::MethodTable::of<GameSettings>({{"AddRandomScore", &GameSettings::AddRandomScore}});
  return &table;
}

void GameSettings::on_create() {
  if (gameSettings && gameSettings.get() != this) {
    // A later load of the menu scene: the first settings object stays as it is. Nothing of
    // the copy may run, not even its children.
    set_enabled(false);
    game_object().set_active(false);
    // Queued with the kept instance, because this object is inactive from here on and cannot count
    // on an update of its own.
    gameSettings->duplicates_.push_back(game_object());
    return;
  }
  gameSettings = this;
  world().keep_across_loads(game_object());
}

void GameSettings::on_start() {
  start_routine(StartUp());
}

void GameSettings::on_update() {
  for (const auto& copy : duplicates_)
    if (copy) world().remove(*copy);
  duplicates_.clear();
}

engine::Routine GameSettings::StartUp() {
  co_await engine::wait_seconds(1);
  foldOut().StartClosed();
  world().time().set_target_frame_rate(60);
  // Whatever hangs below the settings object inactive in the scene comes up now.
  for (engine::Transform* child : transform().children()) child->game_object().set_active(true);
}

// --- Fold-out and services ---

SettingsFoldOut& GameSettings::foldOut() {
  if (!foldOut_) {
    // A fold-out placed in the scene wins, so its designer fields are kept; one is added only when
    // the object has none. The reference is then reused by later calls.
    SettingsFoldOut* placed = game_object().get_component<SettingsFoldOut>();
    foldOut_ = placed ? *placed : game_object().add_component<SettingsFoldOut>();
  }
  return *foldOut_;
}

void GameSettings::Rate() {
  world().device().open_url("market://details?id=" + world().device().application_identifier());
}

void GameSettings::AddRandomScore() {
  // The sum must not wrap: a total past the int limit would turn negative, and Count would read it
  // back as 0.
  TotalEarnings(engine::saturating_add(TotalEarnings(), world().random().range(100, 1000)));
  engine::Log::info("TotalEarnings: " + std::to_string(TotalEarnings()));
  // Either the leaderboard or its database may be absent. The new total is already stored by then,
  // so only the leaderboard entry is skipped.
  if (LeaderboardDatabase* database = leaderboard() ? leaderboard()->database() : nullptr)
    database->WriteData(Username(), TotalEarnings(), CountryIndex());
  else
    engine::Log::error("GameSettings: no leaderboard database to write the score to");
}
