#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "leaderboard/leaderboard_canvas.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "platform/scene/world_local.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "profile/player_profile.h"
#include "profile/sounds_manager.h"
#include "shop/ball_shop.h"

class Toast;  // flow/toast.h

// The one persistent object: the settings fold-out with its three switches and the screens and
// managers every scene shares. The player's stored profile is PlayerProfile's; its accessors
// here are the names the rest of the game knows. The first one created is the single instance
// and survives every scene load; later copies remove themselves.
class GameSettings : public engine::Component {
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
  static constexpr engine::Color ColorOn{1, 1, 1, 1};
  static constexpr engine::Color ColorOff{1, 1, 1, 0.3f};

  // --- Designer fields ---
  float animDuration = 0.25f;  // seconds
  float animRotation = 180;    // degrees the fold-out's button turns to when open
  engine::SpriteAssetPtr flagsSpriteAsset;
  // The fold-out: child 0 is the button that turns, children 1 onward the switch icons.
  engine::Ref<engine::RectTransform> settingsParentRect;
  bool showingSettings = false;  // open or opening
  bool animating = false;        // a fold-out animation runs
  engine::Ref<engine::Image> soundButton;
  engine::Ref<engine::Image> musicButton;
  engine::Ref<engine::Image> vibrateButton;
  engine::Ref<LeaderboardCanvas> leaderboardCanvas;
  engine::Ref<SoundsManager> soundsManager;
  engine::Ref<BallShop> ballShop;
  engine::Ref<Toast> toast;
  std::vector<engine::SpritePtr> flags;                  // a country index indexes this list
  std::vector<engine::Ref<engine::Camera>> ballCameras;  // camera i renders ball skin i
  std::vector<engine::TexturePtr> ballTextures;          // into texture i

  // --- Services ---
  LeaderboardCanvas* leaderboard() const { return leaderboardCanvas.get(); }
  const std::vector<engine::SpritePtr>& Flags() const { return flags; }
  const std::vector<engine::TexturePtr>& BallTextures() const { return ballTextures; }
  // The texture of the ball in use; none (with an error line) when the stored index has no
  // texture.
  engine::TexturePtr CurrentBallTexture() const;
  // The glyph index of a country's flag in flagsSpriteAsset, for "<sprite=N>": the number of
  // glyphs when none matches, or when the index is outside Flags() (such as -1, no country).
  int GetIndex(int countryIndex) const;
  // Whether the pointer is over an interface element on the layer "UI".
  static bool PointerOverUI();

  // --- Fold-out controls ---
  void Sounds();
  void Music();
  void Vibrate();
  void ShowHideSettings();
  void OpenLeaderboard();
  // Opens the game's page in the store.
  void Rate();

  const engine::MethodTable* schedulable_methods() const override;
  void on_create() override;
  void on_start() override;
  void on_update() override;

 private:
  static bool PointerOverLayer(int layer);
  static void SoundsStatus(bool value);
  static void MusicStatus(bool value);
  static void VibrateStatus(bool value);

  engine::Routine StartUp();
  void SetImages();
  void ShowIcons(bool show);
  void AnimationEnd();
  // Development command, schedulable by name: adds 100..999 to the lifetime earnings and
  // writes them to the leaderboard.
  void AddRandomScore();

  // Copies made by later loads of the menu scene, removed in this instance's next frame step:
  // at their creation the scene builder may still be filling them in.
  std::vector<engine::Ref<engine::GameObject>> duplicates_;
};
