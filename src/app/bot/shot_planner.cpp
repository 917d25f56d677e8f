/*
 * Sweeps the allowed headings, tracing a route for each and gathering the targets the ball would
 * touch on it. plan() keeps each result, then aims inside the widest run of neighbours sharing one
 * best set. Its single ContactSweep is reused, so results are copied out before the next heading.
 */
#include "app/bot/shot_planner.h"

#include <cmath>

namespace app {

const std::vector<int>& touched_at(engine::Physics& physics, PathQuery& query, float heading,
                                   ContactSweep& contacts, engine::Vec3 ball_position,
                                   engine::Vec3 home, std::vector<engine::Vec3>& route) {
  query.forward = heading_forward(heading);
  predict_path(physics, query, route);
  return contacts.touched(route, ball_position, home);
}

ContactSweep ShotPlanner::sweep(const std::vector<Footprint>& targets) const {
  // The smaller radius, 0.05 - 0.015 = 0.035 by default, leaves grazes uncounted.
  return ContactSweep(targets, settings_.ball_radius - settings_.hit_margin, settings_.frame_time);
}

std::vector<int> ShotPlanner::touched(const std::vector<engine::Vec3>& route,
                                      engine::Vec3 ball_position, engine::Vec3 home,
                                      const std::vector<Footprint>& targets) const {
  return sweep(targets).touched(route, ball_position, home);
}

PlannedShot ShotPlanner::plan(engine::Physics& physics, const PathQuery& query,
                              engine::Vec3 ball_position, engine::Vec3 home,
                              const std::vector<Footprint>& targets) const {
  // Rounded so that a quotient just under a whole number loses no step: 150 / 0.25 gives 600
  // steps, 601 headings.
  const int steps = static_cast<int>(std::lround(2 * settings_.max_heading / settings_.step));
  struct Candidate {
    float heading;
    std::vector<int> hit;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(steps + 1);
  PathQuery q = query;
  std::vector<engine::Vec3> route;
  ContactSweep contacts = sweep(targets);
  size_t best = 0;
  for (int i = 0; i <= steps; ++i) {
    float heading = -settings_.max_heading + i * settings_.step;
    candidates.push_back(
        {heading, touched_at(physics, q, heading, contacts, ball_position, home, route)});
    best = std::max(best, candidates.back().hit.size());
  }

  // The widest run of neighbouring headings that touch the same best set.
  size_t run_start = 0, run_length = 0, best_start = 0, best_length = 0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    bool good = candidates[i].hit.size() == best;
    if (good && run_length > 0 && candidates[i].hit == candidates[run_start].hit) {
      ++run_length;
    } else if (good) {
      // As many targets but different ones: a new run starts.
      run_start = i;
      run_length = 1;
    } else {
      run_length = 0;
    }
    if (run_length > best_length) best_start = run_start, best_length = run_length;
  }

  PlannedShot shot;
  // Lower middle: a run of 4 from index 10 gives 11. When nothing is touched all sets are equally
  // empty, so the default sweep gives index 300, heading 0.
  const Candidate& chosen = candidates[best_start + (best_length - 1) / 2];
  shot.heading = chosen.heading;
  shot.targets = chosen.hit;
  // The route buffer holds the last heading swept, so the chosen one is traced again.
  q.forward = heading_forward(shot.heading);
  predict_path(physics, q, shot.route);
  return shot;
}

}  // namespace app
