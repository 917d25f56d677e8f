/*
 * Checks the small interface components on a bare canvas: the click animation, the growing and
 * popping panels, the frame that fits its child and the breathing text. Button tests send real
 * presses through the event system, so hit testing and dispatch are covered as well. The other
 * tests add a component, step time and read the scale, size or spacing. The order of listener and
 * sound is checked by having the listener note how many sounds have played so far.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "flow/click_animation.h"
#include "flow/match_child_rect.h"
#include "flow/panel_ui.h"
#include "flow/scale_on_start.h"
#include "flow/text_animation.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "profile/game_settings.h"
#include "profile/sounds_manager.h"
#include "support/world_fixture.h"

namespace {

using engine::Vec2;

// A canvas over a 540 x 960 screen with an event system, and a settings object whose sound
// manager records the click sounds.
class WidgetsTest : public testing_support::WorldTest {
 protected:
  // The button tests need the canvas and the event system for presses to reach a button, and the
  // settings object with its sound manager for the click to be recorded.
  WidgetsTest() {
    world.screen() = {540, 960};
    canvas.add_component<engine::Canvas>();
    canvas.add_component<engine::RectTransform>();
    object("Events").add_component<engine::EventSystem>();
    auto& settings = object("Settings").add_component<GameSettings>();
    auto& sounds = object("Sounds", &settings.transform()).add_component<SoundsManager>();
    sfx = &sounds.game_object().add_component<engine::AudioSource>();
    sounds.sfxSource = sfx;
    sounds.musicSource = sounds.game_object().add_component<engine::AudioSource>();
    sounds.clickSound = std::make_shared<engine::AudioClip>(engine::AudioClip{"click", "", 0});
    settings.soundsManager = sounds;
  }

  // A 200 x 100 button in the middle of the screen that records its calls.
  ClickAnimation& Button() {
    auto& o = object("Button", &canvas.transform());
    o.add_component<engine::RectTransform>().size_delta = {200, 100};
    o.add_component<engine::Image>();
    auto& click = o.add_component<ClickAnimation>();
    // Stores the number of click sounds at the moment of the call: "scene@0" means the listener
    // ran before the first sound.
    click.event.add([this] { calls.push_back("scene@" + std::to_string(Clicks())); });
    return click;
  }
  // The click is the only sound these tests play through this source, so its history length is the
  // click count.
  int Clicks() const { return static_cast<int>(sfx->history().size()); }
  static float Scale(const engine::Component& c) { return c.transform().local_scale().x; }

  // Initialised before the constructor body runs, which adds the canvas components to it.
  engine::GameObject& canvas = object("Canvas");
  engine::AudioSource* sfx = nullptr;
  std::vector<std::string> calls;
  // The centred 200 x 100 button covers x 170 to 370 and y 430 to 530, so centre hits it and
  // outside misses.
  const Vec2 centre{270, 480}, outside{20, 20};
};

// A press alone only shrinks the button. The action needs the release on the button too; dragging
// off first restores the scale and does nothing else.
TEST_F(WidgetsTest, ClickAnimationShrinksWhilePressedAndDispatchesOnClick) {
  ClickAnimation& button = Button();
  press(centre);
  step();
  EXPECT_FLOAT_EQ(Scale(button), 0.9f);
  EXPECT_TRUE(calls.empty());
  move(outside);
  release();
  step();
  EXPECT_FLOAT_EQ(Scale(button), 1);  // released elsewhere: no action, no sound
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Clicks(), 0);

  press(centre);
  step();
  release();
  step();
  EXPECT_FLOAT_EQ(Scale(button), 1);
  // The listeners ran before the one click sound.
  EXPECT_EQ(calls, std::vector<std::string>{"scene@0"});
  EXPECT_EQ(Clicks(), 1);
}

// The press does the whole job, so the release that follows must not run the listeners or the
// sound a second time.
TEST_F(WidgetsTest, ClickOnDownDispatchesAtThePressAndNoScaleStaysAtOne) {
  ClickAnimation& button = Button();
  button.clickOnDown = true;
  button.doNotNeedScale = true;
  press(centre);
  step();
  EXPECT_FLOAT_EQ(Scale(button), 1);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(Clicks(), 1);
  release();
  step();
  EXPECT_EQ(calls.size(), 1u);  // the click after it only restores the scale
  EXPECT_EQ(Clicks(), 1);
}

// A second AddListener call replaces the first one's callback, while listeners added to event
// directly stay and run before it.
TEST_F(WidgetsTest, AddListenerKeepsOnlyTheLastCodeListenerAndTheSceneOnes) {
  ClickAnimation& button = Button();
  button.AddListener([this] { calls.push_back("first"); });
  button.AddListener([this] { calls.push_back("second"); });
  press(centre);
  step();
  release();
  step();
  EXPECT_EQ(calls, (std::vector<std::string>{"scene@0", "second"}));
}

// The exception is logged once instead of leaving the click handler, and the sound, which comes
// after the listeners, is skipped. The scale still returns to 1, so the button does not stay
// shrunk.
TEST_F(WidgetsTest, AListenerThatThrowsFailsTheClickWithoutSound) {
  ClickAnimation& button = Button();
  button.event.add([] { throw std::out_of_range("no such type"); });
  press(centre);
  step();
  release();
  step();
  EXPECT_EQ(Clicks(), 0);
  EXPECT_EQ(errors_containing("no such type"), 1);
  EXPECT_FLOAT_EQ(Scale(button), 1);
}

TEST_F(WidgetsTest, ScaleOnStartGrowsOverItsTime) {
  // Zero and negative overrides fall back to the default of 0.25 s; a positive one, such as 0.6,
  // is used as given.
  const struct {
    float override_time;
    float expected_seconds;
  } cases[] = {{-1, 0.25f}, {0, 0.25f}, {0.6f, 0.6f}};
  for (const auto& c : cases) {
    auto& o = object("Grows", &canvas.transform());
    auto& grow = o.add_component<ScaleOnStart>();
    grow.overrideAnimationTime = c.override_time;
    step();
    EXPECT_NEAR(Scale(grow), 0, 0.02f) << c.override_time;
    step_seconds(c.expected_seconds / 2);
    EXPECT_NEAR(Scale(grow), 0.5f, 0.05f) << c.override_time;
    // The extra 0.02 s makes sure the last frame falls after the end, so the scale can be compared
    // with exactly 1.
    step_seconds(c.expected_seconds / 2 + 0.02f);
    EXPECT_FLOAT_EQ(Scale(grow), 1) << c.override_time;
  }
}

TEST_F(WidgetsTest, ScaleOnStartOnEnableGrowsAtEveryShowing) {
  auto& o = object("Grows", &canvas.transform());
  o.add_component<ScaleOnStart>().onEnable = true;
  step_seconds(0.3f);
  EXPECT_FLOAT_EQ(o.transform().local_scale().x, 1);
  o.set_active(false);
  o.set_active(true);
  // No step has run since the showing, so the scale must drop to 0 on enabling; otherwise a frame
  // at full size could appear first.
  EXPECT_FLOAT_EQ(o.transform().local_scale().x, 0);
  step_seconds(0.3f);
  EXPECT_FLOAT_EQ(o.transform().local_scale().x, 1);
}

TEST_F(WidgetsTest, PanelPopsInWhenShownAndOutThenHidesOnClose) {
  auto& o = object("Panel", &canvas.transform());
  // The object is inactive while PanelUI is added, so the later activation is the panel's first
  // showing and starts the pop.
  o.set_active(false);
  auto& panel = o.add_component<PanelUI>();
  o.set_active(true);
  EXPECT_FLOAT_EQ(Scale(panel), 0);
  step_seconds(0.3f);
  EXPECT_NEAR(Scale(panel), 1, 1e-4f);

  // Close() does not hide the panel at once: it is still active and shrinking at 0.1 s, and
  // inactive by 0.3 s.
  panel.Close();
  step_seconds(0.1f);
  EXPECT_TRUE(o.active_self());
  EXPECT_LT(Scale(panel), 1);
  step_seconds(0.2f);
  EXPECT_FALSE(o.active_self());
  EXPECT_NEAR(Scale(panel), 0, 1e-4f);
}

// The frame is 40 wider and 20 higher than its child: 200 x 50 gives 240 x 70. The second size
// shows that it is worked out again after the start.
TEST_F(WidgetsTest, MatchChildRectFollowsItsChildEveryFrame) {
  auto& frame = object("Frame", &canvas.transform());
  auto& match = frame.add_component<MatchChildRect>();
  match.thisRect = frame.add_component<engine::RectTransform>();
  auto& child = object("Child", &frame.transform()).add_component<engine::RectTransform>();
  match.childRect = child;
  child.size_delta = {200, 50};
  step();
  EXPECT_EQ(match.thisRect->size_delta, Vec2(240, 70));
  child.size_delta = {300, 80};
  step();
  EXPECT_EQ(match.thisRect->size_delta, Vec2(340, 100));
}

// A duration of 0 turns that spacing's animation off, so the line spacing must remain 3 while the
// character spacing swings between 1 and 9.
TEST_F(WidgetsTest, TextAnimationBreathesOnlyTheSpacingsItIsGivenTimeFor) {
  auto& o = object("Title", &canvas.transform());
  auto& label = o.add_component<engine::RichText>();
  label.line_spacing = 3;
  label.character_spacing = 1;
  auto& breath = o.add_component<TextAnimation>();
  breath.textMesh = label;
  breath.lineAnimDuration = 0;
  breath.characterAnimDuration = 1;
  breath.characterAnimValue = 9;
  // Legs of one second each, out and back, for ever; the line spacing stays where it was.
  const float ends[] = {1, 9, 1, 9};
  step();
  // Each pass covers one leg of 60 steps: it starts at one end, checks halfway that the value has
  // left it, and finishes at the other end. Four passes make two round trips, which shows the loop
  // repeating.
  for (float end : ends) {
    EXPECT_NEAR(label.character_spacing, end, 0.01f);
    EXPECT_FLOAT_EQ(label.line_spacing, 3);
    step(30);
    EXPECT_GT(std::abs(label.character_spacing - end), 0.1f);  // midway it is on its way
    step(30);
  }
}

}  // namespace
