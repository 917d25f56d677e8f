#pragma once

#include <bitset>
#include <vector>

#include "app/bot/path_prediction.h"
#include "app/bot/shot_planner.h"
#include "app/level/footprint.h"

namespace engine {
class Physics;
class World;
}  // namespace engine

namespace app {

// The fewest shots that clear a level, found with the game's own path rules and the flight the
// ball makes along each path. Every shot starts from home (the ball is eased back there after
// each flight and the targets never bend a path), so a shot is the set of targets its heading
// touches, and clearing the level is covering every target with the fewest such sets: an
// iterative-deepening search that always branches on the target fewest shots can reach.
class LevelSolver {
 public:
  static constexpr int kMaxTargets = 256;
  using TargetSet = std::bitset<kMaxTargets>;

  struct Settings {
    float step = 0.1f;   // heading resolution, degrees
    int max_shots = 12;  // the search gives up beyond this many
    // winning_first_headings and forgiving_first_headings, a cover search per distinct first
    // shot: the level check prints them, the bot needs only the plan.
    bool count_first_headings = true;
    // Threads sweeping the headings and counting the first headings (each heading's shot, and
    // what is left after it, is worked out on its own): 0 for one per processor, up to
    // kMaxThreads.
    int threads = 0;
  };
  static constexpr int kMaxThreads = 8;

  struct Solution {
    bool solved = false;
    int par = 0;                  // fewest shots (when solved)
    std::vector<float> headings;  // one plan with that many shots, each mid-way in a safe run
    // Headings (at the solver's resolution) whose shot begins some plan of par shots: how
    // much room the player has for the first shot.
    int winning_first_headings = 0;
    // The same with the shots the level grants: how forgiving the first shot is.
    int forgiving_first_headings = 0;
    int headings_tried = 0;
    int distinct_shots = 0;        // different sets of targets one shot can clear
    std::vector<int> unreachable;  // targets no heading touches
  };

  LevelSolver() = default;
  explicit LevelSolver(Settings settings, ShotPlanner planner = ShotPlanner())
      : settings_(settings), planner_(planner) {}

  // `granted`: the shots the level grants, for forgiving_first_headings (0: par).
  Solution solve(engine::Physics& physics, const PathQuery& query, engine::Vec3 ball_position,
                 engine::Vec3 home, const std::vector<Footprint>& targets, int granted = 0) const;

  // The loaded level as it stands (ball at home, every target left).
  Solution solve(engine::World& world, int granted = 0) const;

 private:
  // What each heading touches: one set per heading, from -max_heading in steps.
  std::vector<TargetSet> sweep(engine::Physics& physics, const PathQuery& query,
                               engine::Vec3 ball_position, engine::Vec3 home,
                               const std::vector<Footprint>& targets, int steps) const;
  int thread_count() const;

  Settings settings_;
  ShotPlanner planner_;
};

}  // namespace app
