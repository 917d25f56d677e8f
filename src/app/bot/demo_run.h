#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/bot/bot_player.h"

namespace engine {
class World;
}

namespace app {

struct DemoResult {
  BotPlayer::Outcome outcome = BotPlayer::Outcome::Playing;
  std::string file;  // the level file the scene was built from
  std::string title;
  int shots_granted = 0;
  int targets = 0;
  std::vector<BotPlayer::Shot> shots;
  int score = 0;
  int coins_credited = 0;
  int coins_total = 0;
  int level_number = 0;  // stored "LevelNumber" afterwards
  long frames = 0;
};

// Lets the bot play the loaded level to its end at a fixed frame time, printing each shot and
// the outcome to `out` (nothing when null). The bot follows `plan` (headings, one a shot), or
// with none the plan the level keeps (LevelInfo::plan) or else the level solver's, and plans
// any shot beyond it itself. After a completed
// level it runs on until the panel has credited the coins. Stops after max_frames (0: a
// generous cap) and says so.
DemoResult run_demo(engine::World& world, std::ostream* out, long max_frames = 0,
                    float dt = 1.0f / 60.0f, const std::vector<float>* plan = nullptr);

}  // namespace app
