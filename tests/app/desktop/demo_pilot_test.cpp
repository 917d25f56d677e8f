// The bot at the controls of the rendered game: it plays the level to its outcome and stops
// only once the result panel shows all of itself, so a screenshot then shows the whole panel.

#include "app/desktop/demo_pilot.h"

#include <gtest/gtest.h>

#include "app/level/game_scenes.h"
#include "flow/level_complete_panel.h"
#include "flow/level_fain_panel.h"
#include "flow/main_menu.h"
#include "flow/ui_panels.h"
#include "platform/scene/world.h"
#include "support/world_fixture.h"

namespace testing_support {
namespace {

class DemoPilotTest : public WorldTest {
 protected:
  void SetUp() override {
    MainMenu::LevelNumber(0);
    app::start_game(world);
  }
  // Steps the pilot as the desktop runner does until it has finished; the frames it took.
  long play(app::DemoPilot& pilot) {
    long frames = 0;
    while (!pilot.finished() && frames < 60 * 120) {
      pilot.step(world, 1.0f / 60.0f);
      ++frames;
    }
    return frames;
  }
};

TEST_F(DemoPilotTest, PlaysTheLevelAndStopsOnceTheCompletePanelIsWhole) {
  app::DemoPilot pilot(world);
  play(pilot);
  ASSERT_EQ(pilot.outcome(), app::BotPlayer::Outcome::Complete);
  UIPanels* hud = UIPanels::instance.get();
  ASSERT_TRUE(hud && hud->LevelCompletePanel());
  EXPECT_TRUE(hud->LevelCompletePanel()->nextButton->active_self());
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Info, "bot: shot 1 of 3"), 1);
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Info, "bot: level complete"), 1);
}

TEST_F(DemoPilotTest, AFailedLevelStopsWithBothButtonsShowing) {
  // Keypad minus leaves one shot: the first level needs two.
  step(2);
  key(engine::Key::KeypadMinus);
  step(1);
  app::DemoPilot pilot(world);
  play(pilot);
  ASSERT_EQ(pilot.outcome(), app::BotPlayer::Outcome::Failed);
  LevelFainPanel* panel = UIPanels::instance->LevelFailPanel();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->adsButton->active_self());
  EXPECT_TRUE(panel->retryButton->active_self());
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Info, "bot: level failed"), 1);
}

}  // namespace
}  // namespace testing_support
