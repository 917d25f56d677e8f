#include "app/level/menu_scene.h"

#include <functional>
#include <memory>
#include <string>

#include "app/level/ads_objects.h"
#include "app/level/country_flags.h"
#include "app/level/first_run_panels.h"
#include "app/level/leaderboard_screen.h"
#include "app/level/shop_screen.h"
#include "app/level/toast_placement.h"
#include "app/level/ui_builder.h"
#include "flow/corvaro_button.h"
#include "flow/main_menu.h"
#include "flow/scale_on_start.h"
#include "flow/text_animation.h"
#include "flow/text_format.h"
#include "flow/toast.h"
#include "leaderboard/leaderboard_canvas.h"
#include "leaderboard/leaderboard_database.h"
#include "leaderboard/panel_username.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"
#include "platform/scene/world.h"
#include "platform/ui/event_system.h"
#include "profile/game_settings.h"
#include "profile/settings_fold_out.h"
#include "profile/sounds_manager.h"
#include "shop/ball_shop.h"
#include "shop/shop_button.h"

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
  sounds.winSound = clip("Win", "sounds/win.ogg");
  sounds.failSound = clip("Fail", "sounds/fail.ogg");
  sounds.menuMusicSound = clip("Menu Music", "sounds/menu_music.ogg");
  sounds.gameMusicSound = clip("Game Music", "sounds/game_music.ogg");
  return sounds;
}

// The toast: the component above its box, so its scheduled "Hide" runs while the box is hidden.
Toast& toast(engine::World& world, engine::Transform& overlay) {
  auto& holder = ui::stretched(world, "Toast", overlay);
  auto& toast = holder.add_component<Toast>();
  auto& box =
      ui::element(world, "Toast Box", holder.transform(), {{0.5f, 0}, {0, 440}, {860, 140}});
  holder.add_component<ToastPlacement>().box = *box.get_component<engine::RectTransform>();
  ui::image(box, {0.08f, 0.08f, 0.12f, 0.9f}, nullptr, true, false);
  toast.canvasGroup = box.add_component<engine::CanvasGroup>();
  auto& text = ui::stretched(world, "Toast Text", box.transform());
  toast.text = ui::label(text, "", 46);
  box.set_active(false);
  return toast;
}

// The fold-out in the top-right corner: child 0 the button that turns, then the three switches.
// A dim drawer behind them shows the fold-out growing. The switches start hidden (the settings
// object shows them when the fold-out opens) and white: the settings object colours each icon
// white, opaque when on and faint when off, so their captions are dark.
void fold_out(engine::World& world, engine::Transform& overlay, SettingsFoldOut& fold) {
  auto& rect_object =
      ui::element(world, "Settings", overlay, {{1, 1}, {-90, -50}, {100, 100}, {0.5f, 1}});
  fold.settingsParentRect = *rect_object.get_component<engine::RectTransform>();
  ui::image(rect_object, {0.08f, 0.09f, 0.13f, 0.55f}, nullptr, true);
  engine::Ref<SettingsFoldOut> owner = fold;

  // The gear is a small glyph of its font: drawn large to fill its disc.
  ui::round_button(world, "Settings Button", rect_object.transform(),
                   {{0.5f, 1}, {0, -50}, {88, 88}}, "\u2699", 64, {0.2f, 0.22f, 0.3f, 0.95f},
                   colors::kWhite, [owner] {
                     if (owner) owner->ShowHideSettings();
                   });

  struct Switch {
    const char* name;
    const char* caption;
    void (SettingsFoldOut::*flip)();
    engine::Ref<engine::Image> SettingsFoldOut::*icon;
  };
  const Switch switches[] = {
      {"Sound", "SFX", &SettingsFoldOut::Sounds, &SettingsFoldOut::soundButton},
      {"Music", "MUS", &SettingsFoldOut::Music, &SettingsFoldOut::musicButton},
      {"Vibrate", "VIB", &SettingsFoldOut::Vibrate, &SettingsFoldOut::vibrateButton}};
  float y = -150;
  for (const Switch& s : switches) {
    auto flip = s.flip;
    auto& b =
        ui::round_button(world, s.name, rect_object.transform(), {{0.5f, 1}, {0, y}, {80, 80}},
                         s.caption, 28, SettingsFoldOut::ColorOn, colors::kInk, [owner, flip] {
                           if (owner) (owner.get()->*flip)();
                         });
    fold.*(s.icon) = *b.game_object().get_component<engine::Image>();
    b.game_object().set_active(false);
    y -= 100;
  }
}

void settings_object(engine::World& world) {
  auto& object = world.create_object("Game Settings");
  auto& settings = object.add_component<GameSettings>();
  object.add_component<SettingsFoldOut>();
  auto& root = object.transform();

  settings.soundsManager = sounds_manager(world, root);

  const CountryFlags& flags = country_flags(world.resources());
  settings.flags = flags.sprites;
  settings.flagsSpriteAsset = flags.glyphs;

  build_ball_shop(world, settings);

  settings.leaderboardCanvas = build_leaderboard_screen(world, root);

  // The overlay that every scene shows on top: the fold-out and the toast.
  auto& overlay = ui::canvas(world, "Settings Canvas", 50, &root);
  fold_out(world, overlay.transform(), settings.foldOut());
  settings.toast = toast(world, overlay.transform());
}

// The title shown for a second whenever the menu scene loads.
engine::GameObject& title(engine::World& world, engine::Transform& menu) {
  auto& object = ui::element(world, "Menu Title", menu, {{0.5f, 0.55f}, {0, 0}, {1040, 260}});
  ui::breathing_title(object, "RICOCHET\nPAINT", 130);
  object.get_component<TextAnimation>()->lineAnimDuration = 1.2f;
  object.get_component<TextAnimation>()->lineAnimValue = 12;
  object.add_component<ScaleOnStart>().overrideAnimationTime = 0.4f;
  return object;
}

// The shop button shows the ball in use, turning, beside its caption (ShopButton follows a
// change made in the shop).
void shop_button_picture(engine::World& world, CorvaroButton& button) {
  engine::Transform& root = button.transform();
  auto& picture = ui::element(world, "Ball Picture", root, {{0, 0.5f}, {62, 6}, {104, 104}});
  auto& raw = picture.add_component<engine::RawImage>();
  raw.color = colors::kWhite;
  raw.raycast_target = false;
  if (GameSettings::gameSettings) raw.texture = GameSettings::gameSettings->CurrentBallTexture();
  button.game_object().add_component<ShopButton>().currentBallImage = raw;
  // The caption moves over to the right of the picture.
  auto* caption = root.child(0).game_object().get_component<engine::RectTransform>();
  caption->anchored_position.x += 60;
}

// The row of shortcut buttons under PLAY. Each opens what the settings object holds, so the
// screens they open work from any scene.
void shortcut_row(engine::World& world, engine::Transform& panel) {
  struct Shortcut {
    const char* name;
    const char* caption;
    CorvaroButton::ButtonType type;
    engine::Color color;
  };
  const Shortcut shortcuts[] = {
      {"Leaderboard Button", "SCORES", CorvaroButton::ButtonType::Leaderboard, colors::kSky},
      {"Shop Button", "SHOP", CorvaroButton::ButtonType::Shop, colors::kGold},
      {"Rate Button", "RATE", CorvaroButton::ButtonType::Rate, colors::kCoral}};
  float x = -330;
  for (const Shortcut& s : shortcuts) {
    CorvaroButton& button = ui::shortcut_button(
        world, s.name, panel, {{0.5f, 0.3f}, {x, 0}, {300, 130}}, s.caption, s.color, s.type);
    if (s.type == CorvaroButton::ButtonType::Shop) shop_button_picture(world, button);
    x += 330;
  }
}

// The menu proper: the game's name, the level reached, PLAY and the shortcut row.
engine::GameObject& menu_panel(engine::World& world, engine::Transform& menu, MainMenu& main) {
  auto& panel = ui::stretched(world, "Menu Panel", menu);
  auto& root = panel.transform();
  auto& heading = ui::element(world, "Heading", root, {{0.5f, 0.78f}, {0, 0}, {1000, 150}});
  ui::breathing_title(heading, "RICOCHET PAINT", 96);
  auto& level = ui::element(world, "Level", root, {{0.5f, 0.67f}, {0, 0}, {700, 110}});
  ui::label(level, FormatText("LEVEL {0}", MainMenu::LevelNumber() + 1), 70, colors::kWhite,
            "title");
  engine::Ref<MainMenu> owner = main;
  auto& play = ui::button(world, "Play Button", root, {{0.5f, 0.47f}, {0, 0}, {600, 190}}, "PLAY",
                          colors::kGreen, [owner] {
                            if (owner) owner->OnPlayButtonPress();
                          });
  play.game_object().add_component<ScaleOnStart>().onEnable = true;
  shortcut_row(world, root);
  panel.set_active(false);
  return panel;
}

// Scene 0's own content: the main menu with its title and its three panels, all hidden but
// the title until the menu picks one.
void main_menu(engine::World& world) {
  auto& canvas = ui::canvas(world, "Menu", 0);
  auto& menu = canvas.add_component<MainMenu>();
  auto& root = canvas.transform();
  menu.title = title(world, root);
  menu.GDPR_Panel = build_consent_panel(world, root);
  menu.usernamePanel = build_username_panel(world, root);
  menu.menuPanel = menu_panel(world, root, menu);
  world.create_object("EventSystem").add_component<engine::EventSystem>();
  // The menu stands in the levels' sky: a camera that films nothing draws the backdrop behind
  // the interface, and beside it where the window is wider than the game.
  auto& sky = world.create_object("Menu Camera").add_component<engine::Camera>();
  sky.background = {0.1f, 0.11f, 0.16f, 1};
  sky.culling_mask = 0;
}

}  // namespace

void build_kept_objects(engine::World& world) {
  settings_object(world);
  build_ads_manager(world);
}

void build_menu_scene(engine::World& world) {
  build_kept_objects(world);
  main_menu(world);
}

}  // namespace app
