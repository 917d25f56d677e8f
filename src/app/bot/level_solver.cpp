#include "app/bot/level_solver.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "app/bot/bot_player.h"
#include "app/bot/cover_search.h"
#include "app/level/level_geometry.h"
#include "game/ball_movement.h"
#include "game/path_ray_casting.h"
#include "platform/scene/world.h"

namespace app {
namespace {

using TargetSet = LevelSolver::TargetSet;

}  // namespace

LevelSolver::Solution LevelSolver::solve(engine::Physics& physics, const PathQuery& query,
                                         engine::Vec3 ball_position, engine::Vec3 home,
                                         const std::vector<Footprint>& targets, int granted) const {
  Solution solution;
  const size_t count = std::min<size_t>(targets.size(), kMaxTargets);
  const float max_heading = planner_.settings().max_heading;
  const int steps = static_cast<int>(std::lround(2 * max_heading / settings_.step));
  solution.headings_tried = steps + 1;

  // What each heading touches.
  std::vector<TargetSet> raw(steps + 1);
  PathQuery q = query;
  std::vector<engine::Vec3> route;
  ContactSweep contacts = planner_.sweep(targets);
  for (int i = 0; i <= steps; ++i) {
    q.forward = heading_forward(-max_heading + i * settings_.step);
    predict_path(physics, q, route);
    for (int t : contacts.touched(route, ball_position, home))
      if (static_cast<size_t>(t) < count) raw[i].set(t);
  }
  // A shot counts only for what it still touches a step either side: the aim need not be
  // perfect.
  std::vector<TargetSet> at(steps + 1);
  for (int i = 0; i <= steps; ++i)
    at[i] = raw[i] & raw[std::max(i - 1, 0)] & raw[std::min(i + 1, steps)];

  TargetSet all;
  for (size_t t = 0; t < count; ++t) all.set(t);
  TargetSet reachable;
  for (const TargetSet& s : at) reachable |= s;
  for (size_t t = 0; t < count; ++t)
    if (!reachable[t]) solution.unreachable.push_back(static_cast<int>(t));

  // The distinct shots, and those no other shot contains.
  std::vector<TargetSet> distinct;
  for (const TargetSet& s : at)
    if (s.any() && std::find(distinct.begin(), distinct.end(), s) == distinct.end())
      distinct.push_back(s);
  solution.distinct_shots = static_cast<int>(distinct.size());
  std::vector<TargetSet> maximal;
  for (const TargetSet& s : distinct) {
    bool contained = false;
    for (const TargetSet& other : distinct)
      contained = contained || (other != s && (s & ~other).none());
    if (!contained) maximal.push_back(s);
  }
  if (!solution.unreachable.empty() || targets.size() > kMaxTargets) return solution;

  CoverSearch search(maximal, count);
  std::vector<int> plan;
  int par = search.fewest(all, settings_.max_shots, &plan);
  if (par < 0) return solution;
  solution.solved = true;
  solution.par = par;

  // Each planned shot aims mid-way along the widest run of headings that make it.
  for (int s : plan) {
    int best_start = 0, best_length = 0;
    for (int i = 0, run = 0; i <= steps; ++i) {
      run = at[i] == maximal[s] ? run + 1 : 0;
      if (run > best_length) best_length = run, best_start = i - run + 1;
    }
    solution.headings.push_back(-max_heading +
                                (best_start + (best_length - 1) / 2.0f) * settings_.step);
  }

  // The fewest shots after each first shot: par - 1 when it begins a plan of par.
  const int limit = std::max(granted, par);
  std::unordered_map<TargetSet, int> after;
  for (const TargetSet& s : at) {
    if (s.none()) continue;
    auto it = after.find(s);
    if (it == after.end()) it = after.emplace(s, search.fewest(all & ~s, limit - 1, nullptr)).first;
    if (it->second >= 0 && it->second <= par - 1) ++solution.winning_first_headings;
    if (it->second >= 0 && it->second <= limit - 1) ++solution.forgiving_first_headings;
  }
  return solution;
}

LevelSolver::Solution LevelSolver::solve(engine::World& world, int granted) const {
  BallMovement* ball = BallMovement::instance.get();
  PathRayCasting* path = ball ? ball->game_object().get_component<PathRayCasting>() : nullptr;
  if (!path || ball->transform().child_count() == 0) return {};
  PathQuery query;
  query.origin = ball->transform().child(0).position();
  query.mask = path->layerMask;
  query.max_points = path->maxPoints;
  return solve(world.physics(), query, ball->transform().position(), geometry::kBallHome,
               remaining_target_outlines(world), granted);
}

}  // namespace app
