#include "app/bot/contact_sweep.h"

#include <algorithm>

#include "app/bot/flight_model.h"

namespace app {
namespace {

// Far more than the rounding in a distance over the playfield: a frame end this much further
// than the reach from a target's bounding circle surely does not touch it.
constexpr float kSlack = 1e-3f;

engine::Vec2 seen_from_above(const engine::Vec3& p) {
  return {p.x, p.z};
}

}  // namespace

ContactSweep::ContactSweep(const std::vector<Footprint>& targets, float reach, float frame_time)
    : reach_(reach), frame_time_(frame_time) {
  targets_.reserve(targets.size());
  for (const Footprint& target : targets) targets_.emplace_back(target);
}

const std::vector<int>& ContactSweep::touched(const std::vector<engine::Vec3>& route,
                                              engine::Vec3 start, engine::Vec3 home) {
  FlightModel::simulate(route, start, home, frame_time_, trail_);
  longest_step_.assign(trail_.size(), 0.0f);
  for (size_t i = trail_.size(); i-- > 1;)
    longest_step_[i - 1] = std::max(longest_step_[i], glm::distance(seen_from_above(trail_[i - 1]),
                                                                    seen_from_above(trail_[i])));
  hit_.clear();
  for (size_t t = 0; t < targets_.size(); ++t)
    if (touches(targets_[t])) hit_.push_back(static_cast<int>(t));
  return hit_;
}

bool ContactSweep::touches(const OutlineFrame& target) const {
  // Contacts are found at the physics steps, which see where the ball was at the end of a
  // frame; at 50 steps a second and 60 frames one frame in six has none, never two running.
  // So a target counts as touched only when the ball overlaps it at two frame ends in a row.
  const size_t n = trail_.size();
  const float clear = target.bound() + reach_ + kSlack;
  bool before = false;
  for (size_t i = 0; i < n;) {
    engine::Vec2 at = seen_from_above(trail_[i]);
    float room = glm::distance(at, target.center()) - clear;
    if (room > 0) {
      // No frame end within room / longest step of this one comes near enough.
      float frames = longest_step_[i] > 0 ? room / longest_step_[i] : static_cast<float>(n);
      i += 1 + static_cast<size_t>(std::min(frames, static_cast<float>(n)));
      before = false;
      continue;
    }
    bool now = target.point_distance(at) < reach_;
    if (now && before) return true;
    before = now;
    ++i;
  }
  return false;
}

}  // namespace app
