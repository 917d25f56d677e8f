/*
 * Drives a settings menu object through simulated time and checks what the player and the other
 * classes would see of it. The fixture builds the object with its fold-out, the tests press its
 * methods directly, and stepping the world lets the start-up delay and the fold-out's movement
 * run. Results are read from the scene objects, from the settings store and from the recorded
 * device calls. One settings object is shared through a class-level reference, so several tests
 * build a second one to see how the two get on. The remaining tests cover lookups by index, the
 * pointer check and the earnings limit.
 */
#include "profile/game_settings.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/layers.h"
#include "platform/ui/canvas.h"
#include "support/world_fixture.h"

namespace {

using engine::Vec2;

// A settings object as the menu scene has it: a fold-out (button, three switch icons) on a
// canvas, and one child that starts inactive.
class GameSettingsTest : public testing_support::WorldTest {
 protected:
  // Child order matters to the helpers below: under the fold-out the button is child 0 and the
  // icons are 1 to 3, and under the root the canvas is child 0 and "Later" is child 1. The
  // fold-out is wired before any step, so the start-up code finds its references set.
  GameSettings& MakeSettings() {
    auto& root = object("Settings");
    auto& canvas = object("Canvas", &root.transform());
    canvas.add_component<engine::Canvas>();
    canvas.add_component<engine::RectTransform>();
    auto& fold_out = object("FoldOut", &canvas.transform());
    auto& rect = fold_out.add_component<engine::RectTransform>();
    // The height of 250 is neither the closed 100 nor the open 400 that the tests expect, so
    // either value proves that the code under test set it.
    rect.size_delta = {100, 250};
    object("Button", &fold_out.transform()).add_component<engine::RectTransform>();
    engine::Image* icons[3];
    for (auto*& icon : icons) {
      auto& o = object("Icon", &fold_out.transform());
      o.add_component<engine::RectTransform>();
      icon = &o.add_component<engine::Image>();
    }
    object("Later", &root.transform()).set_active(false);

    auto& settings = root.add_component<GameSettings>();
    SettingsFoldOut& fold = settings.foldOut();
    fold.settingsParentRect = rect;
    fold.soundButton = icons[0];
    fold.musicButton = icons[1];
    fold.vibrateButton = icons[2];
    return settings;
  }

  static engine::Transform& FoldOut(GameSettings& s) {
    return s.foldOut().settingsParentRect->transform();
  }
  // Looks at the first and last icon only. It is not the opposite of IconsHidden: with one of the
  // two icons active, both return false.
  static bool IconsShown(GameSettings& s) {
    return FoldOut(s).child(1).game_object().active_self() &&
           FoldOut(s).child(3).game_object().active_self();
  }
  static bool IconsHidden(GameSettings& s) {
    return !FoldOut(s).child(1).game_object().active_self() &&
           !FoldOut(s).child(3).game_object().active_self();
  }
  static float ButtonAngle(GameSettings& s) {
    const float z = FoldOut(s).child(0).euler_angles().z;
    // Euler angles can come back just under a full turn, so 359.8 becomes about -0.2 and can be
    // compared with 0 within the tolerance.
    return z > 359.5f ? z - 360 : z;
  }
};

TEST_F(GameSettingsTest, TheFirstOneStaysAndALaterCopyRemovesItself) {
  GameSettings& first = MakeSettings();
  GameSettings& copy = MakeSettings();
  // Taken while the copy still exists, because the plain reference must not be used once the step
  // has removed the object. The Ref turns false instead.
  engine::Ref<engine::GameObject> copy_object = copy.game_object();
  EXPECT_EQ(GameSettings::gameSettings.get(), &first);
  // The copy is switched off as soon as it is made, but its object goes only with the next step.
  EXPECT_FALSE(copy.is_active_and_enabled());
  step();
  EXPECT_FALSE(copy_object);
  EXPECT_EQ(world.find_components<GameSettings>().size(), 1u);
}

TEST_F(GameSettingsTest, SurvivesSceneLoadsWithItsState) {
  // Each load of scene 0 builds another settings object, so the second load produces a copy beside
  // the one that survived.
  world.register_scene(0, "Menu", [this](engine::World&) { MakeSettings(); });
  world.register_scene(1, "Level", [](engine::World& w) { w.create_object("Arena"); });
  world.load_scene(0);
  GameSettings* settings = GameSettings::gameSettings.get();
  ASSERT_NE(settings, nullptr);
  // Past the one-second start-up, which folds the menu in and would otherwise undo the opening
  // below.
  step_seconds(1.1f);
  settings->Sounds();
  settings->ShowHideSettings();
  step_seconds(0.5f);

  world.load_scene(1);
  step();
  world.load_scene(0);
  // Longer than the start-up delay, so a start-up run a second time would have closed the fold-out
  // by now.
  step_seconds(1.5f);
  EXPECT_EQ(GameSettings::gameSettings.get(), settings);
  EXPECT_EQ(world.find_components<GameSettings>().size(), 1u);
  EXPECT_TRUE(settings->foldOut().showingSettings);
  EXPECT_EQ(settings->foldOut().soundButton->color, GameSettings::ColorOff);
}

TEST_F(GameSettingsTest, StartsUpAfterOneSecond) {
  // Stored before the object is made, so start-up has to pick it up. The sound flag is left unset
  // and reads as on.
  store.set_int("MusicPrefString", 0);
  GameSettings& settings = MakeSettings();
  engine::GameObject& later = settings.transform().child(1).game_object();
  // The two waits sit on either side of one second: 0.9 s, then 0.9 + 0.2 = 1.1 s.
  step_seconds(0.9f);
  EXPECT_FALSE(later.active_self());
  EXPECT_TRUE(IconsShown(settings));
  EXPECT_EQ(world.time().target_frame_rate(), -1);

  step_seconds(0.2f);
  EXPECT_TRUE(later.active_self());
  EXPECT_TRUE(IconsHidden(settings));
  EXPECT_TRUE(FoldOut(settings).child(0).game_object().active_self());
  EXPECT_EQ(settings.foldOut().settingsParentRect->size_delta, Vec2(100, 100));
  EXPECT_EQ(world.time().target_frame_rate(), 60);
  EXPECT_EQ(settings.foldOut().soundButton->color, GameSettings::ColorOn);
  EXPECT_EQ(settings.foldOut().musicButton->color, GameSettings::ColorOff);
}

TEST_F(GameSettingsTest, APressWhileTheFoldOutMovesIsIgnored) {
  GameSettings& settings = MakeSettings();
  step_seconds(1.1f);
  settings.ShowHideSettings();
  EXPECT_TRUE(IconsShown(settings));  // at once when opening
  step_seconds(0.1f);
  // This press comes 0.1 s into the movement and is dropped, not queued: 0.4 s after the first
  // press the menu is open and at rest. Had it counted, the menu would be closing or closed.
  settings.ShowHideSettings();
  step_seconds(0.3f);
  EXPECT_TRUE(settings.foldOut().showingSettings);
  EXPECT_FALSE(settings.foldOut().animating);
  EXPECT_EQ(settings.foldOut().settingsParentRect->size_delta, Vec2(100, 400));
  EXPECT_NEAR(ButtonAngle(settings), 180, 0.5f);

  settings.ShowHideSettings();
  // Closing ends between 0.2 s and 0.3 s after the press, and the icons go only at that end.
  step_seconds(0.2f);
  EXPECT_TRUE(IconsShown(settings));  // until the rectangle has shrunk
  step_seconds(0.1f);
  EXPECT_TRUE(IconsHidden(settings));
  EXPECT_EQ(settings.foldOut().settingsParentRect->size_delta, Vec2(100, 100));
  EXPECT_NEAR(ButtonAngle(settings), 0, 0.5f);
}

TEST_F(GameSettingsTest, SwitchesFlipTheStoredFlagAndTheIcon) {
  GameSettings& settings = MakeSettings();
  settings.Sounds();
  // The fallback of -1 tells a stored 0 from a key that was not written. No step is needed, as the
  // call itself updates both the store and the icon.
  EXPECT_EQ(store.get_int("SoundsPrefString", -1), 0);
  EXPECT_EQ(settings.foldOut().soundButton->color, (engine::Color{1, 1, 1, 0.3f}));
  settings.Sounds();
  EXPECT_EQ(store.get_int("SoundsPrefString", -1), 1);
  EXPECT_EQ(settings.foldOut().soundButton->color, (engine::Color{1, 1, 1, 1}));
  settings.Vibrate();
  settings.Music();
  EXPECT_FALSE(GameSettings::VibrateStatus());
  EXPECT_FALSE(GameSettings::MusicStatus());
}

TEST_F(GameSettingsTest, PointerOverUIOnlyOverElementsOnTheUILayer) {
  auto& canvas = object("Canvas");
  canvas.add_component<engine::Canvas>();
  canvas.add_component<engine::RectTransform>();
  // Positions are relative to the canvas centre, which is (540, 960) in pointer coordinates. The
  // element at (0, 400) is therefore hit at (540, 1360).
  auto make_element = [&](Vec2 at, int layer) {
    auto& o = object("Element", &canvas.transform());
    o.set_layer(layer);
    o.add_component<engine::RectTransform>().anchored_position = at;
    o.add_component<engine::Image>();
  };
  make_element({0, 0}, engine::Layers::kUI);         // the screen's centre
  make_element({0, 400}, engine::Layers::kDefault);  // higher up
  const struct {
    Vec2 pointer;
    bool over;
  } cases[] = {{{540, 960}, true}, {{540, 1360}, false}, {{100, 100}, false}};
  for (const auto& c : cases) {
    move(c.pointer);
    // The pointer check is made after a frame has run with the new position.
    step();
    EXPECT_EQ(GameSettings::PointerOverUI(), c.over) << c.pointer.x << "," << c.pointer.y;
  }
}

TEST_F(GameSettingsTest, GetIndexFindsTheFlagGlyphByItsSpriteName) {
  GameSettings& settings = MakeSettings();
  auto sprite = [](const char* name) {
    return std::make_shared<engine::Sprite>(engine::Sprite{name, nullptr});
  };
  // The argument picks a flag, and the flag's sprite name is then looked up among the glyphs,
  // which are in another order: 0 gives "at", found at glyph 2. A result equal to the glyph count
  // means no match, so it must not be used as a glyph index.
  settings.flags = {sprite("at"), sprite("be"), sprite("ch"), sprite("zz")};
  settings.flagsSpriteAsset = std::make_shared<engine::SpriteAsset>();
  for (const char* name : {"ch", "be", "at"})
    settings.flagsSpriteAsset->glyphs.push_back({0, "", sprite(name)});
  EXPECT_EQ(settings.GetIndex(0), 2);  // "at" is the third glyph
  EXPECT_EQ(settings.GetIndex(2), 0);
  EXPECT_EQ(settings.GetIndex(3), 3);   // no glyph: the glyph count
  EXPECT_EQ(settings.GetIndex(-1), 3);  // no country chosen
}

TEST_F(GameSettingsTest, RateOpensTheStorePage) {
  MakeSettings().Rate();
  // Stops the test here if nothing was opened, since the next line reads element 0.
  ASSERT_EQ(device.opened_urls.size(), 1u);
  EXPECT_EQ(device.opened_urls[0], "market://details?id=com.ricochetpaint.game");
}

TEST_F(GameSettingsTest, TheScoreTestCommandStopsTheEarningsAtTheLimit) {
  GameSettings& settings = MakeSettings();
  // Starts 5 below the largest int, so the random amount would overflow if it were added plainly.
  // The sum has to stop at the limit.
  GameSettings::TotalEarnings(std::numeric_limits<int>::max() - 5);
  settings.invoke("AddRandomScore", 0);
  step();
  EXPECT_EQ(GameSettings::TotalEarnings(), std::numeric_limits<int>::max());
}

TEST_F(GameSettingsTest, CurrentBallTextureFollowsTheStoredBall) {
  GameSettings& settings = MakeSettings();
  settings.ballTextures = {std::make_shared<engine::Texture>(),
                           std::make_shared<engine::Texture>()};
  GameSettings::CurrentBallIndex(1);
  EXPECT_EQ(settings.CurrentBallTexture(), settings.ballTextures[1]);
  // The setter takes an index beyond the two textures. It is the lookup that answers null and logs
  // one error.
  GameSettings::CurrentBallIndex(5);
  EXPECT_EQ(settings.CurrentBallTexture(), nullptr);
  EXPECT_EQ(errors_containing("ball texture"), 1);
}

}  // namespace
