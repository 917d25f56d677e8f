#include "app/bot/level_solver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "app/bot/bot_player.h"
#include "app/bot/cover_search.h"
#include "app/level/level_geometry.h"
#include "game/ball_movement.h"
#include "platform/scene/world.h"

namespace app {
namespace {

using TargetSet = LevelSolver::TargetSet;

// How work is shared out among threads.
struct Sharing {
  int threads;     // at most
  int least_each;  // calls each thread has at least: a thread costs more than a few calls
  // Calls a thread takes at a time: few enough that the threads finish together, enough that
  // they seldom meet at the counter.
  int per_take;
};

// Calls work(i, own) for every i from `first` to `last` on threads shared out so (this one
// among them); `own` is `state` on one thread, else each thread's own copy of it.
template <class State, class Work>
void share_out(int first, int last, Sharing sharing, State& state, Work work) {
  const int per_take = sharing.per_take;
  std::atomic<int> next{first};
  auto run = [&](State& own) {
    for (int begin; (begin = next.fetch_add(per_take)) <= last;)
      for (int i = begin; i <= std::min(begin + per_take - 1, last); ++i) work(i, own);
  };
  const int threads = std::clamp((last - first + 1) / sharing.least_each, 1, sharing.threads);
  if (threads == 1) return run(state);
  auto run_a_copy = [&] {
    State own = state;
    run(own);
  };
  std::vector<std::thread> helpers;
  try {
    for (int t = 1; t < threads; ++t) helpers.emplace_back(run_a_copy);
  } catch (const std::system_error&) {
    // No more threads to be had: those running, and this one, do it all the same.
  }
  run_a_copy();
  for (std::thread& helper : helpers) helper.join();
}

// The distinct non-empty sets, in the order they first come.
std::vector<TargetSet> distinct_sets(const std::vector<TargetSet>& sets) {
  std::vector<TargetSet> distinct;
  std::unordered_set<TargetSet> seen;
  for (size_t i = 0; i < sets.size(); ++i) {
    const TargetSet& s = sets[i];
    // Neighbouring headings mostly touch the same.
    if (s.none() || (i > 0 && s == sets[i - 1])) continue;
    if (seen.insert(s).second) distinct.push_back(s);
  }
  return distinct;
}

// The distinct sets that no other contains, in their order. The sets holding every target of a
// set: those holding its rarest target, less those missing each of its others in turn, rarer
// first (so that few are left soon, and only the words of the list still in play are looked
// at). The set is contained when another is left.
std::vector<TargetSet> maximal_sets(const std::vector<TargetSet>& distinct, size_t targets) {
  const size_t words = (distinct.size() + 63) / 64;
  // holding[t * words ..]: the sets holding target t, one bit per set.
  std::vector<uint64_t> holding(targets * words);
  std::vector<int> held(targets);
  for (size_t i = 0; i < distinct.size(); ++i)
    for (size_t t = 0; t < targets; ++t)
      if (distinct[i][t]) holding[t * words + i / 64] |= uint64_t{1} << (i % 64), ++held[t];
  std::vector<size_t> rarer_first(targets);
  for (size_t t = 0; t < targets; ++t) rarer_first[t] = t;
  std::stable_sort(rarer_first.begin(), rarer_first.end(),
                   [&](size_t a, size_t b) { return held[a] < held[b]; });

  std::vector<TargetSet> maximal;
  std::vector<uint64_t> holders(words);
  std::vector<size_t> live;  // the words of holders not yet empty
  for (size_t i = 0; i < distinct.size(); ++i) {
    const TargetSet& set = distinct[i];
    bool first = true;
    live.clear();
    for (size_t t : rarer_first) {
      if (!set[t]) continue;
      const uint64_t* row = &holding[t * words];
      if (first) {
        first = false;
        for (size_t w = 0; w < words; ++w) {
          holders[w] = row[w];
          if (w == i / 64) holders[w] &= ~(uint64_t{1} << (i % 64));  // the set itself aside
          if (holders[w]) live.push_back(w);
        }
      } else {
        std::erase_if(live, [&](size_t w) { return (holders[w] &= row[w]) == 0; });
      }
      if (live.empty()) break;
    }
    if (live.empty()) maximal.push_back(set);
  }
  return maximal;
}

}  // namespace

int LevelSolver::thread_count() const {
  if (settings_.threads > 0) return settings_.threads;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMaxThreads);
}

std::vector<TargetSet> LevelSolver::sweep(engine::Physics& physics, const PathQuery& query,
                                          engine::Vec3 ball_position, engine::Vec3 home,
                                          const std::vector<Footprint>& targets, int steps) const {
  const size_t count = std::min<size_t>(targets.size(), kMaxTargets);
  const float max_heading = planner_.settings().max_heading;
  std::vector<TargetSet> raw(steps + 1);
  struct Shooter {
    ContactSweep flights;
    PathQuery query;
    std::vector<engine::Vec3> route;
  };
  auto touch = [&](int i, Shooter& own) {
    const float heading = -max_heading + i * settings_.step;
    for (int t :
         touched_at(physics, own.query, heading, own.flights, ball_position, home, own.route))
      if (static_cast<size_t>(t) < count) raw[i].set(t);
  };
  Shooter shooter{planner_.sweep(targets), query, {}};
  // The first heading here: its casts bring the collision world up to date, so those of the
  // other threads only read it (nothing moves while they run).
  touch(0, shooter);
  share_out(1, steps, {thread_count(), 64, 16}, shooter, touch);
  return raw;
}

LevelSolver::Solution LevelSolver::solve(engine::Physics& physics, const PathQuery& query,
                                         engine::Vec3 ball_position, engine::Vec3 home,
                                         const std::vector<Footprint>& targets, int granted) const {
  Solution solution;
  const size_t count = std::min<size_t>(targets.size(), kMaxTargets);
  const float max_heading = planner_.settings().max_heading;
  const int steps = static_cast<int>(std::lround(2 * max_heading / settings_.step));
  solution.headings_tried = steps + 1;

  const std::vector<TargetSet> raw = sweep(physics, query, ball_position, home, targets, steps);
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
  const std::vector<TargetSet> distinct = distinct_sets(at);
  solution.distinct_shots = static_cast<int>(distinct.size());
  const std::vector<TargetSet> maximal = maximal_sets(distinct, count);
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

  if (!settings_.count_first_headings) return solution;
  // The fewest shots after each first shot: par - 1 when it begins a plan of par. Each
  // distinct shot is worked out on a thread's own copy of the search: what a search remembers
  // only spares it work, the fewest shots stay the same.
  const int limit = std::max(granted, par);
  std::vector<int> after(distinct.size());
  share_out(0, static_cast<int>(distinct.size()) - 1, {thread_count(), 128, 4}, search,
            [&](int d, CoverSearch& own) {
              after[d] = own.fewest(all & ~distinct[d], limit - 1, nullptr);
            });
  std::unordered_map<TargetSet, int> after_shot;
  for (size_t d = 0; d < distinct.size(); ++d) after_shot.emplace(distinct[d], after[d]);
  for (const TargetSet& s : at) {
    if (s.none()) continue;
    const int fewest = after_shot.at(s);
    if (fewest >= 0 && fewest <= par - 1) ++solution.winning_first_headings;
    if (fewest >= 0 && fewest <= limit - 1) ++solution.forgiving_first_headings;
  }
  return solution;
}

LevelSolver::Solution LevelSolver::solve(engine::World& world, int granted) const {
  const std::optional<PathQuery> query = ball_path_query(world);
  if (!query) return {};
  return solve(world.physics(), *query, BallMovement::instance->transform().position(),
               geometry::kBallHome, remaining_target_outlines(world), granted);
}

}  // namespace app
