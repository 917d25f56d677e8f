/*
 * Builds a small game world in code, so that the level flow can be tested without the real scenes.
 * The constructor makes the lasting objects once and registers the scenes; StartLevel then stores
 * a level number and loads a scene, whose callback builds a fresh ball, targets and HUD. The
 * helpers for the HUD, ball and panels go through the game's own static instances, so they need a
 * level started first. Tests then use up shots, remove targets or report a failure by hand, and
 * read the result from the panels, the sound history and the rate counter.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "flow/level_complete_panel.h"
#include "flow/level_fain_panel.h"
#include "flow/toast.h"
#include "flow/ui_panels.h"
#include "game/ball_movement.h"
#include "game/color_object_parent.h"
#include "leaderboard/leaderboard_canvas.h"
#include "leaderboard/leaderboard_database.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/rect_transform.h"
#include "profile/game_settings.h"
#include "profile/sounds_manager.h"
#include "support/world_fixture.h"

namespace flow_testing {

// The name is what identifies a clip here: Played and GameMusicPlaying compare names, so each clip
// needs its own.
inline engine::AudioClipPtr Clip(const std::string& name) {
  return std::make_shared<engine::AudioClip>(engine::AudioClip{name, "", 0});
}

// The persistent settings object with its sound manager, leaderboard and toast, the ads
// manager, and every build index 1..51 registered as a small level: a ball granting three
// shots, a container of targets and the HUD with its two result panels. The ball controller
// and the target container are present but switched off, so each test plays their part.
class FlowWorldTest : public testing_support::WorldTest {
 protected:
  // The number of targets BuildLevel puts in every level.
  static constexpr int kTargets = 3;

  FlowWorldTest() {
    BuildSettings();
    world.register_scene(0, "Menu", [](engine::World&) {});
    // Every index gets the same layout, so a test can load whichever build index the flow asks
    // for. The callback captures the fixture and runs at load time, not here.
    for (int index = 1; index <= 51; ++index)
      world.register_scene(index, "Level", [this](engine::World&) { BuildLevel(); });
    rateToken_ = UIPanels::RateCounter.subscribe([this](int amount) { rateRaised += amount; });
  }
  // The rate counter is static and outlives each test. Without this, a later raise would call a
  // lambda holding a pointer to a destroyed fixture.
  ~FlowWorldTest() override { UIPanels::RateCounter.unsubscribe(rateToken_); }

  // Loads a level scene with the stored level number and runs its first frame.
  void StartLevel(int levelNumber = 0, int buildIndex = 1) {
    // The number is stored before the load, so that anything reading it while the level starts
    // finds the new value.
    store.set_int("LevelNumber", levelNumber);
    world.load_scene(buildIndex);
    step();
  }

  UIPanels& hud() const { return *UIPanels::instance; }
  BallMovement& ball() const { return *BallMovement::instance; }
  LevelCompletePanel& completePanel() const { return *hud().levelCompletePanel; }
  LevelFainPanel& failPanel() const { return *hud().levelFailPanel; }
  // Reads the panel's own active flag, which BuildLevel sets to false, so this is false after a
  // load until the flow switches the panel on.
  bool CompleteShowing() const { return completePanel().game_object().active_self(); }
  bool FailShowing() const { return failPanel().game_object().active_self(); }

  // Counts plays in the effects source, not the music source. That source is built once per
  // fixture, not once per level, so after a second StartLevel compare with an earlier count rather
  // than with zero.
  int Played(const std::string& clip) const {
    const auto& history = sfx->history();
    return static_cast<int>(std::count_if(history.begin(), history.end(),
                                          [&](const auto& p) { return p.clip == clip; }));
  }
  bool GameMusicPlaying() const {
    // The clip is tested first because the source has none until music is chosen.
    return music->clip && music->clip->name == "game music" && music->is_playing();
  }

  // The ball controller's part in a failed level: uses up the shots.
  void UseAllShots() { ball().numberofBalls = ball().BallInAlevel; }
  // LevelFailed on every frame for the given time, as the ball controller calls it.
  void FailEveryFrameFor(float seconds) {
    // Turns seconds into frames at 60 a second, rounded to the nearest: 1.5 seconds gives 90
    // calls, each followed by one frame.
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) {
      hud().LevelFailed();
      step();
    }
  }
  // Removes the remaining targets.
  void ClearTargets() {
    // Works on a copy of the child list, because removing a target can change the container's own
    // list during the loop.
    const std::vector<engine::Transform*> children = targets->transform().children();
    for (engine::Transform* target : children) world.remove(target->game_object());
  }

  // The pointers down to the toast's group are set once in the constructor and stay the same from
  // level to level.
  engine::AudioSource* music = nullptr;
  engine::AudioSource* sfx = nullptr;
  Toast* toast = nullptr;
  engine::Text* toastText = nullptr;
  engine::CanvasGroup* toastGroup = nullptr;
  // Null until the first StartLevel, then replaced on every load; a copy taken before a load
  // points at the old level's container.
  ColorObjectParent* targets = nullptr;
  // The sum of the amounts raised on the rate counter, not the number of raises.
  int rateRaised = 0;

 private:
  void BuildSettings() {
    auto& root = object("Settings");
    auto& settings = root.add_component<GameSettings>();

    auto& soundObject = object("Sounds", &root.transform());
    music = &object("Music", &soundObject.transform()).add_component<engine::AudioSource>();
    music->loop = true;
    sfx = &object("Effects", &soundObject.transform()).add_component<engine::AudioSource>();
    auto& sounds = soundObject.add_component<SoundsManager>();
    sounds.musicSource = music;
    sounds.sfxSource = sfx;
    sounds.winSound = Clip("win");
    sounds.failSound = Clip("fail");
    sounds.gameMusicSound = Clip("game music");
    sounds.menuMusicSound = Clip("menu music");
    settings.soundsManager = sounds;

    auto& board = object("Leaderboard", &root.transform());
    auto& canvas = board.add_component<LeaderboardCanvas>();
    // The canvas and its database sit on the same object.
    canvas.leaderboardDatabase = board.add_component<LeaderboardDatabase>();
    settings.leaderboardCanvas = canvas;

    auto& toastHolder = object("Toast", &root.transform());
    auto& box = object("Box", &toastHolder.transform());
    toastGroup = &box.add_component<engine::CanvasGroup>();
    toastText = &object("Text", &box.transform()).add_component<engine::Text>();
    toast = &toastHolder.add_component<Toast>();
    toast->text = toastText;
    toast->canvasGroup = toastGroup;
    settings.toast = toast;

    // The ads object is a root of its own, outside the settings tree, so it is marked separately
    // to survive the loads StartLevel makes.
    auto& ads = object("Ads");
    ads.add_component<AdsManager>();
    world.keep_across_loads(ads);
  }

  void BuildLevel() {
    auto& ballObject = object("Ball");
    ballObject.set_tag("Ball");
    auto& controller = ballObject.add_component<BallMovement>();
    controller.set_enabled(false);
    // Set by hand so that ball() finds this level's controller although it is switched off.
    BallMovement::instance = controller;

    auto& container = object("Targets");
    targets = &container.add_component<ColorObjectParent>();
    targets->set_enabled(false);
    for (int i = 0; i < kTargets; ++i) object("Target", &container.transform()).set_tag("Blocks");

    auto& hudObject = object("HUD");
    auto& panels = hudObject.add_component<UIPanels>();
    // Makes a named text object under the HUD and returns its text component for the panel fields
    // below.
    auto label = [&](const char* name) {
      return &object(name, &hudObject.transform()).add_component<engine::Text>();
    };
    panels.BallsCountInPlaceBall = label("BallsCount");
    panels.Addedscore = label("Addedscore");
    panels.scoreText = label("Score");
    panels.levelNumberText = label("Title");
    panels.hand = object("Hand", &hudObject.transform()).add_component<engine::RectTransform>();

    auto& complete = object("LevelComplete", &hudObject.transform());
    // The result panels start inactive and fully transparent, so a test sees both the activation
    // and the fade as work of the flow.
    complete.set_active(false);
    auto& completePanel = complete.add_component<LevelCompletePanel>();
    completePanel.canvasGroup = complete.add_component<engine::CanvasGroup>();
    completePanel.canvasGroup->alpha = 0;
    completePanel.scoreLabel =
        object("Breakdown", &complete.transform()).add_component<engine::RichText>();
    auto& coinDisplay = object("CoinDisplay", &complete.transform());
    // The coin display has its own switch: showing the complete panel does not show the coins
    // until this object is activated too.
    coinDisplay.set_active(false);
    completePanel.coinsLabel =
        object("Coins", &coinDisplay.transform()).add_component<engine::RichText>();
    completePanel.coinsLabel->text = "x 0";
    completePanel.nextButton = object("Next", &complete.transform());
    // The buttons of both result panels start hidden, so a test can tell when the flow offers
    // them.
    completePanel.nextButton->set_active(false);
    panels.levelCompletePanel = completePanel;

    auto& fail = object("LevelFailed", &hudObject.transform());
    fail.set_active(false);
    auto& failPanel = fail.add_component<LevelFainPanel>();
    failPanel.canvasGroup = fail.add_component<engine::CanvasGroup>();
    failPanel.canvasGroup->alpha = 0;
    failPanel.adsButton = object("WatchVideo", &fail.transform());
    failPanel.adsButton->set_active(false);
    failPanel.retryButton = object("Retry", &fail.transform());
    failPanel.retryButton->set_active(false);
    panels.levelFailPanel = failPanel;
  }

  // Kept from the constructor so that the destructor can remove exactly this subscription.
  engine::MulticastEvent<int>::Token rateToken_ = 0;
};

}  // namespace flow_testing
