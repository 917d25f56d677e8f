#include <gtest/gtest.h>

#include "app/level/game_scenes.h"
#include "app/level_fixture.h"
#include "flow/click_animation.h"
#include "flow/rate_canvas.h"
#include "flow/ui_panels.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace {

using testing_support::LevelTest;

// Every button of a scene, active or not, takes its clicks through a ClickAnimation; the one
// exception is the privacy-policy link, plain text whose action plays its own click.
void ExpectAnimatedButtonsAndPanels(engine::World& world, const char* scene) {
  int buttons = 0;
  for (const auto& root : world.all_root_objects()) {
    std::vector<engine::Transform*> open{&root->transform()};
    while (!open.empty()) {
      engine::Transform* t = open.back();
      open.pop_back();
      for (engine::Transform* child : t->children()) open.push_back(child);
      if (!t->game_object().get_component<engine::Button>()) continue;
      if (t->game_object().name() == "Privacy Policy") continue;
      ++buttons;
      EXPECT_NE(t->game_object().get_component<ClickAnimation>(), nullptr)
          << scene << ": " << t->game_object().name();
    }
  }
  EXPECT_GT(buttons, 3) << scene;
}

TEST_F(LevelTest, TheLevelsButtonsAnimateAndItsRatePromptOpensOnTheFifthOutcome) {
  RateCanvas::value = 0;
  world.screen() = {540, 960};
  start_level(1);
  ExpectAnimatedButtonsAndPanels(world, "level");
  ASSERT_NE(world.find_component<RateCanvas>(), nullptr);
  for (int i = 0; i < 4; ++i) UIPanels::RateCounter.raise(1);
  EXPECT_EQ(world.find("Rate Panel"), nullptr);
  UIPanels::RateCounter.raise(1);
  EXPECT_NE(world.find("Rate Panel"), nullptr);

  // Back to the menu from the level's own button.
  world.find_component<RateCanvas>()->Cancel();
  step_seconds(0.5f);
  engine::GameObject* home = world.find("Main Menu Button");
  ASSERT_NE(home, nullptr);
  press(home->get_component<engine::RectTransform>()->screen_rect().center());
  step();
  release();
  step(2);
  EXPECT_EQ(world.active_scene_index(), app::kMenuScene);
  ExpectAnimatedButtonsAndPanels(world, "menu");
}

}  // namespace

namespace {

// The level's name from its file shows under "LEVEL n" for the level's first two seconds, its
// end fading out.
TEST_F(LevelTest, TheLevelsNameShowsUnderItsNumberForTwoSecondsFading) {
  start_level(1);  // 2 frames in
  engine::GameObject* caption = world.find("Level Title");
  ASSERT_NE(caption, nullptr);
  const engine::Text& label = *caption->get_component<engine::Text>();
  EXPECT_EQ(label.text, "First Splash");
  const struct {
    float at;  // seconds since the level started
    float min_alpha, max_alpha;
    bool shown;
  } cases[] = {{0.5f, 1, 1, true},
               {1.1f, 1, 1, true},
               {1.6f, 0.3f, 0.7f, true},
               {1.95f, 0, 0.1f, true},
               {2.1f, 0, 0, false}};
  float now = 2 / 60.0f;
  for (const auto& c : cases) {
    step_seconds(c.at - now);
    now = c.at;
    SCOPED_TRACE(c.at);
    EXPECT_EQ(caption->active_self(), c.shown);
    if (!c.shown) continue;
    EXPECT_GE(label.color.a, c.min_alpha - 0.02f);
    EXPECT_LE(label.color.a, c.max_alpha + 0.02f);
  }
}

}  // namespace
