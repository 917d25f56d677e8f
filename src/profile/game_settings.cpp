#include "profile/game_settings.h"

#include <string>
#include <vector>

#include "game/corvaro_settings.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/scene/world.h"
#include "platform/storage/settings_store.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"
#include "profile/custom_encryption.h"
#include "profile/stored_count.h"

engine::Ref<GameSettings> GameSettings::gameSettings;

// --- Stored profile ---

namespace {

// The stored settings of the running world; class-level accessors have no object to ask.
engine::SettingsStore* Store() {
  if (engine::World* world = engine::World::current()) return &world->settings();
  engine::Log::error("no running game: the stored settings cannot be reached");
  return nullptr;
}

int ReadInt(std::string_view key, int fallback) {
  engine::SettingsStore* store = Store();
  return store ? store->get_int(key, fallback) : fallback;
}

int ReadCount(std::string_view key) {
  engine::SettingsStore* store = Store();
  return store ? ReadStoredCount(*store, key) : 0;
}

void WriteInt(std::string_view key, int value) {
  if (engine::SettingsStore* store = Store()) {
    store->set_int(key, value);
    store->flush();
  }
}

// A flag is on exactly when it holds 1; any other number is off.
bool ReadFlag(std::string_view key) {
  return ReadInt(key, 1) == 1;
}

void WriteFlag(std::string_view key, bool on) {
  WriteInt(key, on ? 1 : 0);
}

}  // namespace

int GameSettings::CoinsAmount() {
  static_assert(DefaultCoinsAmount == 0, "a missing balance reads as a count does");
  return ReadCount(CoinsPrefString);
}
void GameSettings::CoinsAmount(int value) {
  WriteInt(CoinsPrefString, value);
}
int GameSettings::TotalEarnings() {
  return ReadCount(TotalEarningsPrefString);
}
void GameSettings::TotalEarnings(int value) {
  WriteInt(TotalEarningsPrefString, value);
}
int GameSettings::CurrentBallIndex() {
  return ReadInt(CurrentBallPrefString, 0);
}
void GameSettings::CurrentBallIndex(int value) {
  WriteInt(CurrentBallPrefString, value);
}
int GameSettings::CountryIndex() {
  return ReadInt(CountryPrefString, -1);
}
void GameSettings::CountryIndex(int value) {
  WriteInt(CountryPrefString, value);
}

bool GameSettings::SoundsStatus() {
  return ReadFlag(SoundsPrefString);
}
void GameSettings::SoundsStatus(bool value) {
  WriteFlag(SoundsPrefString, value);
}
bool GameSettings::MusicStatus() {
  return ReadFlag(MusicPrefString);
}
void GameSettings::MusicStatus(bool value) {
  WriteFlag(MusicPrefString, value);
}
bool GameSettings::VibrateStatus() {
  return ReadFlag(VibratePrefString);
}
void GameSettings::VibrateStatus(bool value) {
  WriteFlag(VibratePrefString, value);
}

bool GameSettings::GDPR_SET() {
  engine::SettingsStore* store = Store();
  return store && store->has_key(PrefStringGDPR);
}
bool GameSettings::GDPRON() {
  return ReadFlag(PrefStringGDPR);
}
void GameSettings::GDPRON(bool value) {
  WriteFlag(PrefStringGDPR, value);
}

std::string GameSettings::Username() {
  engine::SettingsStore* store = Store();
  return store ? store->get_string(UsernamePrefString) : std::string();
}

void GameSettings::Username(std::string_view name) {
  engine::World* world = engine::World::current();
  engine::SettingsStore* store = Store();
  if (!world || !store) return;
  store->set_string(
      UsernamePrefString,
      std::string(name) + "," + CustomEncryption::EncryptDateTime(world->clock().now()));
  store->flush();
}

std::string GameSettings::DisplayName(std::string_view usernameValue) {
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
  ShowIcons(false);
  if (settingsParentRect) settingsParentRect->size_delta = {100, 100};
  SetImages();
  world().time().set_target_frame_rate(60);
  // Whatever hangs below the settings object inactive in the scene comes up now.
  for (engine::Transform* child : transform().children()) child->game_object().set_active(true);
}

// --- Fold-out ---

void GameSettings::Sounds() {
  SoundsStatus(!SoundsStatus());
  SetImages();
}

void GameSettings::Music() {
  MusicStatus(!MusicStatus());
  SetImages();
}

void GameSettings::Vibrate() {
  VibrateStatus(!VibrateStatus());
  SetImages();
}

void GameSettings::SetImages() {
  auto paint = [](const engine::Ref<engine::Image>& icon, bool on) {
    if (icon) icon->color = on ? ColorOn : ColorOff;
  };
  paint(soundButton, SoundsStatus());
  paint(musicButton, MusicStatus());
  paint(vibrateButton, VibrateStatus());
}

void GameSettings::ShowIcons(bool show) {
  if (!settingsParentRect) return;
  const engine::Transform& fold_out = settingsParentRect->transform();
  for (int i = 1; i < fold_out.child_count(); ++i) fold_out.child(i).game_object().set_active(show);
}

void GameSettings::ShowHideSettings() {
  if (animating) return;
  if (!settingsParentRect || settingsParentRect->transform().child_count() == 0) {
    engine::Log::error("GameSettings: the settings fold-out has no rectangle with a button");
    return;
  }
  animating = true;
  showingSettings = !showingSettings;
  if (showingSettings) ShowIcons(true);

  engine::Ref<engine::GameObject> button = settingsParentRect->transform().child(0).game_object();
  auto turn = engine::tween_value(*this, button->transform().euler_angles().z,
                                  showingSettings ? animRotation : 0.0f, animDuration);
  if (auto tuning = CorvaroSettings::corvaroSettings()) turn.ease(tuning->EaseCurve());
  turn.on_update([button](float angle) {
    if (button) button->transform().set_euler_angles({0, 0, angle});
  });

  engine::Ref<engine::RectTransform> rect = settingsParentRect;
  engine::tween_value(*this, rect->size_delta.y, showingSettings ? 400.0f : 100.0f, animDuration)
      .on_update([rect](float height) {
        if (rect) rect->size_delta = {100, height};
      })
      .on_complete([this] { AnimationEnd(); });
}

void GameSettings::AnimationEnd() {
  animating = false;
  if (!showingSettings) ShowIcons(false);
}

// --- Services ---

engine::TexturePtr GameSettings::CurrentBallTexture() const {
  const int index = CurrentBallIndex();
  if (index < 0 || index >= static_cast<int>(ballTextures.size())) {
    engine::Log::error("GameSettings: no ball texture for the ball in use (" +
                       std::to_string(index) + ")");
    return nullptr;
  }
  return ballTextures[index];
}

int GameSettings::GetIndex(int countryIndex) const {
  if (!flagsSpriteAsset) return 0;
  const auto& glyphs = flagsSpriteAsset->glyphs;
  if (countryIndex < 0 || countryIndex >= static_cast<int>(flags.size()) || !flags[countryIndex])
    return static_cast<int>(glyphs.size());
  const std::string& name = flags[countryIndex]->name;
  int index = 0;
  for (const engine::SpriteGlyph& glyph : glyphs) {
    if ((glyph.sprite ? glyph.sprite->name : glyph.name) == name) break;
    ++index;
  }
  return index;
}

bool GameSettings::PointerOverUI() {
  return PointerOverLayer(engine::Layers::index_of("UI"));
}

bool GameSettings::PointerOverLayer(int layer) {
  engine::World* world = engine::World::current();
  if (!world) return false;
  // Asked every frame by the ball: keep the hit list between calls.
  static std::vector<engine::InterfaceHit> hits;
  engine::EventSystem::raycast(*world, world->input().pointer_position(), hits);
  for (const engine::InterfaceHit& hit : hits)
    if (hit.layer == layer) return true;
  return false;
}

void GameSettings::OpenLeaderboard() {
  if (!leaderboardCanvas) {
    engine::Log::error("GameSettings: no leaderboard screen to open");
    return;
  }
  leaderboardCanvas->Open();
}

void GameSettings::Rate() {
  world().device().open_url("market://details?id=" + world().device().application_identifier());
}

void GameSettings::AddRandomScore() {
  TotalEarnings(engine::saturating_add(TotalEarnings(), world().random().range(100, 1000)));
  engine::Log::info("TotalEarnings: " + std::to_string(TotalEarnings()));
  if (LeaderboardDatabase* database = leaderboard() ? leaderboard()->database() : nullptr)
    database->WriteData(Username(), TotalEarnings(), CountryIndex());
  else
    engine::Log::error("GameSettings: no leaderboard database to write the score to");
}
