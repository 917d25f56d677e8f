#pragma once

#include <optional>

#include "app/bot/bot_player.h"

namespace engine {
class World;
}

namespace app {

// The bot at the controls of the rendered game (--demo with --screenshot): it plays the loaded
// level exactly as the headless demo does, frame for frame at the same frame time, so a
// screenshot at frame N shows what the demo had reached by then. Once the level is decided the
// world runs on by itself, long enough for the result panel to show all of itself.
class DemoPilot {
 public:
  // Time the result panel gets after the outcome: the complete panel shows its next button
  // 1.75 s after it opens, the failed panel its retry button 1 s after it fades in.
  static constexpr float kPanelSeconds = 2.0f;

  explicit DemoPilot(engine::World& world);

  // One frame: the bot's input and the world's step while the level is being played, the
  // world's step alone after that. Logs each shot once its result is known.
  void step(engine::World& world, float dt);

  BotPlayer::Outcome outcome() const { return bot_.outcome(); }
  // The level is decided and its panel has had its time (or the level never ends).
  bool finished() const;

 private:
  BotPlayer bot_;
  int shots_granted_ = 0;
  long frames_ = 0;
  long frame_cap_ = 0;
  float after_outcome_ = 0;
};

}  // namespace app
