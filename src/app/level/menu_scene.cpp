#include "app/level/menu_scene.h"

#include <functional>
#include <memory>
#include <string>

#include "ads/ads_manager.h"
#include "app/level/leaderboard_screen.h"
#include "app/level/ui_builder.h"
#include "flow/main_menu.h"
#include "flow/toast.h"
#include "leaderboard/leaderboard_canvas.h"
#include "leaderboard/leaderboard_database.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/world.h"
#include "platform/ui/event_system.h"
#include "profile/game_settings.h"
#include "profile/sounds_manager.h"
#include "shop/ball_shop.h"

namespace app {
namespace {

using ui::Layout;
namespace colors = ui::colors;

engine::AudioClipPtr clip(const char* name, const char* file) {
  return std::make_shared<engine::AudioClip>(engine::AudioClip{name, file, 0});
}

SoundsManager& sounds_manager(engine::World& world, engine::Transform& settings) {
  auto& object = world.create_object("Sounds Manager", &settings);
  auto& sounds = object.add_component<SoundsManager>();
  auto& music = object.add_component<engine::AudioSource>();
  music.loop = true;
  sounds.musicSource = music;
  sounds.sfxSource = object.add_component<engine::AudioSource>();
  sounds.ObstacleHitSound = clip("Obstacle Hit", "sounds/obstacle_hit.wav");
  sounds.BlastSound = clip("Blast", "sounds/blast.wav");
  sounds.clickSound = clip("Click", "sounds/click.wav");
  sounds.winSound = clip("Win", "sounds/win.wav");
  sounds.failSound = clip("Fail", "sounds/fail.wav");
  sounds.menuMusicSound = clip("Menu Music", "sounds/menu_music.ogg");
  sounds.gameMusicSound = clip("Game Music", "sounds/game_music.ogg");
  return sounds;
}

// The toast: the component above its box, so its scheduled "Hide" runs while the box is hidden.
Toast& toast(engine::World& world, engine::Transform& overlay) {
  auto& holder = ui::stretched(world, "Toast", overlay);
  auto& toast = holder.add_component<Toast>();
  auto& box =
      ui::element(world, "Toast Box", holder.transform(), {{0.5f, 0}, {0, 260}, {860, 140}});
  ui::image(box, {0.08f, 0.08f, 0.12f, 0.9f}, nullptr, true, false);
  toast.canvasGroup = box.add_component<engine::CanvasGroup>();
  auto& text = ui::stretched(world, "Toast Text", box.transform());
  toast.text = ui::label(text, "", 46);
  box.set_active(false);
  return toast;
}

// A round button: a disc (rounded to a circle) with a caption of `caption_size`.
engine::Button& round_button(engine::World& world, const std::string& name,
                             engine::Transform& parent, const Layout& layout,
                             const std::string& caption, float caption_size, engine::Color disc,
                             engine::Color ink, std::function<void()> on_click) {
  engine::Button& b = ui::button(world, name, parent, layout, caption, disc, std::move(on_click));
  auto* image = b.game_object().get_component<engine::Image>();
  image->sprite = nullptr;
  image->rounded = true;
  auto& text = b.game_object().transform().child(0);
  text.game_object().get_component<engine::RectTransform>()->anchored_position = {0, 0};
  auto* label = text.game_object().get_component<engine::Text>();
  label->color = ink;
  label->font_size = caption_size;
  return b;
}

// The fold-out in the top-right corner: child 0 the button that turns, then the three switches.
// A dim drawer behind them shows the fold-out growing. The switches start hidden (the settings
// object shows them when the fold-out opens) and white: the settings object colours each icon
// white, opaque when on and faint when off, so their captions are dark.
void fold_out(engine::World& world, engine::Transform& overlay, GameSettings& settings) {
  auto& rect_object =
      ui::element(world, "Settings", overlay, {{1, 1}, {-90, -50}, {100, 100}, {0.5f, 1}});
  settings.settingsParentRect = *rect_object.get_component<engine::RectTransform>();
  ui::image(rect_object, {0.08f, 0.09f, 0.13f, 0.55f}, nullptr, true);
  engine::Ref<GameSettings> owner = settings;

  // The gear is a small glyph of its font: drawn large to fill its disc.
  round_button(world, "Settings Button", rect_object.transform(), {{0.5f, 1}, {0, -50}, {88, 88}},
               "\u2699", 64, {0.2f, 0.22f, 0.3f, 0.95f}, colors::kWhite, [owner] {
                 if (owner) owner->ShowHideSettings();
               });

  struct Switch {
    const char* name;
    const char* caption;
    void (GameSettings::*flip)();
    engine::Ref<engine::Image> GameSettings::*icon;
  };
  const Switch switches[] = {
      {"Sound", "SFX", &GameSettings::Sounds, &GameSettings::soundButton},
      {"Music", "MUS", &GameSettings::Music, &GameSettings::musicButton},
      {"Vibrate", "VIB", &GameSettings::Vibrate, &GameSettings::vibrateButton}};
  float y = -150;
  for (const Switch& s : switches) {
    auto flip = s.flip;
    auto& b = round_button(world, s.name, rect_object.transform(), {{0.5f, 1}, {0, y}, {80, 80}},
                           s.caption, 28, GameSettings::ColorOn, colors::kInk, [owner, flip] {
                             if (owner) (owner.get()->*flip)();
                           });
    settings.*(s.icon) = *b.game_object().get_component<engine::Image>();
    b.game_object().set_active(false);
    y -= 100;
  }
}

void settings_object(engine::World& world) {
  auto& object = world.create_object("Game Settings");
  auto& settings = object.add_component<GameSettings>();
  auto& root = object.transform();

  settings.soundsManager = sounds_manager(world, root);

  auto& shop = world.create_object("Ball Shop", &root);
  settings.ballShop = shop.add_component<BallShop>();

  settings.leaderboardCanvas = build_leaderboard_screen(world, root);

  // The overlay that every scene shows on top: the fold-out and the toast.
  auto& overlay = ui::canvas(world, "Settings Canvas", 50, &root);
  fold_out(world, overlay.transform(), settings);
  settings.toast = toast(world, overlay.transform());
}

void ads_manager(engine::World& world) {
  // One for the whole run, like the settings object: a later menu load finds it alive.
  if (AdsManager::adsManager) return;
  auto& object = world.create_object("Ads Manager");
  object.add_component<AdsManager>();
  world.keep_across_loads(object);
}

void play_menu(engine::World& world) {
  auto& canvas = ui::canvas(world, "Menu", 0);
  canvas.add_component<MainMenu>();
  auto& backdrop = ui::stretched(world, "Backdrop", canvas.transform());
  ui::image(backdrop, {0.1f, 0.11f, 0.16f, 1}, nullptr, false, false);
  auto& title =
      ui::element(world, "Title", canvas.transform(), {{0.5f, 0.66f}, {0, 0}, {1000, 220}});
  ui::label(title, "RICOCHET PAINT", 120, colors::kGold, "title");
  ui::button(world, "Play Button", canvas.transform(), {{0.5f, 0.4f}, {0, 0}, {560, 170}}, "PLAY",
             colors::kGreen,
             [&world] { world.load_scene(MainMenu::LevelSceneIndex(MainMenu::LevelNumber())); });
  world.create_object("EventSystem").add_component<engine::EventSystem>();
}

}  // namespace

void build_menu_scene(engine::World& world) {
  settings_object(world);
  ads_manager(world);
  play_menu(world);
}

}  // namespace app
