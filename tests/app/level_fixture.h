#pragma once

#include <string>

#include "app/bot/bot_player.h"
#include "app/level/game_scenes.h"
#include "flow/main_menu.h"
#include "support/world_fixture.h"

namespace testing_support {

// The game started as the binary starts it (menu scene, then the level reached), in a level
// chosen by its number as the title counts it.
class LevelTest : public WorldTest {
 protected:
  void start_level(int level) {
    MainMenu::LevelNumber(level - 1);
    app::start_game(world);
    step(2);
  }

  // Objects named `name` under the burst effects' parent.
  int effects_named(const std::string& name) const;
  // Burst sounds played through the settings object's sound manager.
  int blast_sounds() const;
};

}  // namespace testing_support
