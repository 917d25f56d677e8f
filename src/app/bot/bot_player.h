#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/bot/path_prediction.h"
#include "app/bot/shot_planner.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/input/scripted_input.h"

class ColorObjectParent;

namespace engine {
class World;
}

namespace app {

// Plays the loaded level like a player, through the world's input only: when the ball rests
// at home with no burst pending, it plans a shot (ShotPlanner), presses on the playfield,
// drags until the ball's heading is the planned one (the heading turns by BallMovement's own
// rule, BallMovement::TurnDegrees of the pointer's travel, so it watches the heading and
// corrects like a player watching the line), holds still for a frame and lets go.
class BotPlayer {
 public:
  enum class Outcome { Playing, Complete, Failed };

  struct Shot {
    int number = 0;
    float heading = 0;
    int expected = 0;  // targets the plan touches
    int hit = -1;      // targets that burst (-1 until known)
    int left = 0;      // targets left after the burst
  };

  struct Options {
    // Wait for the painted targets to burst before the next aim (as a careful player does).
    // Off: shoot again as soon as the ball is back in the start zone.
    bool wait_for_bursts = true;
  };

  BotPlayer() = default;
  explicit BotPlayer(Options options, ShotPlanner planner = ShotPlanner())
      : options_(options), planner_(planner) {}

  // The next shot goes at this heading instead of the planned one.
  void aim_next_at(float heading) { forced_heading_ = heading; }
  // The next shots go at these headings in turn (a solver's plan); planned ones after that.
  void follow(const std::vector<float>& headings) {
    plan_.assign(headings.begin(), headings.end());
  }

  // Feeds the input for one frame, runs it, and looks at the result.
  void step(engine::World& world, float dt);

  Outcome outcome() const { return outcome_; }
  const std::vector<Shot>& shots() const { return shots_; }
  // A finished shot whose result has not been taken yet (for printing as the game goes).
  bool take_finished_shot(Shot& shot);

 private:
  enum class Phase { Waiting, Pressed, Dragging, Holding, Released };

  engine::ScriptedInput script_;

  bool ready(engine::World& world) const;
  // The level's target container, found again only once the one found is gone (a new level):
  // ready() asks every frame, and a search of the world is the dearest part of its answer.
  ColorObjectParent* targets(engine::World& world) const;
  void plan(engine::World& world);
  // The last shot's result: the targets that burst since it was planned, and those left.
  void settle_last_shot(engine::World& world);
  void before_frame(engine::World& world);
  void after_frame(engine::World& world);

  Options options_;
  ShotPlanner planner_;
  mutable engine::Ref<ColorObjectParent> targets_;
  std::optional<float> forced_heading_;
  std::deque<float> plan_;
  Phase phase_ = Phase::Waiting;
  Outcome outcome_ = Outcome::Playing;
  std::vector<Shot> shots_;
  size_t reported_ = 0;
  float target_heading_ = 0;
  float pointer_x_ = 0.5f;  // viewport
  int phase_frames_ = 0;
  int targets_before_ = 0;
  int ready_frames_ = 0;
};

// Targets of the loaded level that have not burst yet, as outlines seen from above.
std::vector<Footprint> remaining_target_outlines(engine::World& world);
int remaining_target_count(engine::World& world);
// The path query of the ball in the loaded level at its current place (the heading left to the
// caller); none without a ball with a path and a ray origin.
std::optional<PathQuery> ball_path_query(engine::World& world);
// The ball's heading in degrees, -180..180 (0: towards "Top").
float ball_heading(engine::World& world);

}  // namespace app
