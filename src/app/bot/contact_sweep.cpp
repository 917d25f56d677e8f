#include "app/bot/contact_sweep.h"

#include <algorithm>
#include <cmath>

#include "app/bot/flight_model.h"

namespace app {
namespace {

// Far more than the rounding in a distance over the playfield: a point this much further than
// the reach from a target's bounding circle surely does not touch it.
constexpr float kSlack = 1e-3f;
constexpr int kMaxCellsAcross = 128;
// Cells a target's square of reach spans (at least): smaller cells list fewer targets that the
// ball passes far from.
constexpr float kCellsPerTarget = 2;

engine::Vec2 seen_from_above(const engine::Vec3& p) {
  return {p.x, p.z};
}

}  // namespace

ContactSweep::ContactSweep(const std::vector<Footprint>& targets, float reach, float frame_time)
    : reach_(reach), frame_time_(frame_time) {
  targets_.reserve(targets.size());
  for (const Footprint& target : targets) targets_.emplace_back(target);
  near_at_.resize(targets_.size());
  hit_flags_.resize(targets_.size());
  if (targets_.empty()) return;

  // Each target's square of reach: its bounding circle grown by the reach.
  auto grown = [&](const OutlineFrame& t) { return t.bound() + reach_ + kSlack; };
  engine::Vec2 lo = targets_[0].center(), hi = lo;
  float largest = 0;
  for (const OutlineFrame& t : targets_) {
    lo = glm::min(lo, t.center() - grown(t));
    hi = glm::max(hi, t.center() + grown(t));
    largest = std::max(largest, 2 * grown(t));
  }
  const engine::Vec2 size = hi - lo;
  cell_size_ =
      std::max({largest / kCellsPerTarget, size.x / kMaxCellsAcross, size.y / kMaxCellsAcross});
  cells_per_unit_ = 1 / cell_size_;
  grid_min_ = lo;
  columns_ = static_cast<int>(size.x / cell_size_) + 1;
  rows_ = static_cast<int>(size.y / cell_size_) + 1;

  std::vector<std::vector<Nearby>> cells(static_cast<size_t>(columns_) * rows_);
  for (size_t i = 0; i < targets_.size(); ++i) {
    const OutlineFrame& t = targets_[i];
    auto column = [&](float x) {
      return std::clamp(static_cast<int>((x - grid_min_.x) / cell_size_), 0, columns_ - 1);
    };
    auto row = [&](float z) {
      return std::clamp(static_cast<int>((z - grid_min_.y) / cell_size_), 0, rows_ - 1);
    };
    const Nearby nearby{t.center(), grown(t) * grown(t), static_cast<int>(i)};
    for (int r = row(t.center().y - grown(t)); r <= row(t.center().y + grown(t)); ++r)
      for (int c = column(t.center().x - grown(t)); c <= column(t.center().x + grown(t)); ++c)
        cells[static_cast<size_t>(r) * columns_ + c].push_back(nearby);
  }
  cell_start_.push_back(0);
  for (const std::vector<Nearby>& cell : cells) {
    cell_targets_.insert(cell_targets_.end(), cell.begin(), cell.end());
    cell_start_.push_back(static_cast<int>(cell_targets_.size()));
  }
}

inline int ContactSweep::cell_of(engine::Vec2 p) const {
  if (columns_ == 0) return -1;
  // A point a rounding off a cell's edge lands in its neighbour, which lists every target
  // within reach of it too: the square of reach is grown by far more than that rounding.
  float x = (p.x - grid_min_.x) * cells_per_unit_, z = (p.y - grid_min_.y) * cells_per_unit_;
  if (!(x >= 0 && z >= 0 && x < columns_ && z < rows_)) return -1;
  return static_cast<int>(z) * columns_ + static_cast<int>(x);
}

const std::vector<int>& ContactSweep::touched(const std::vector<engine::Vec3>& route,
                                              engine::Vec3 start, engine::Vec3 home) {
  // Contacts are found at the physics steps, which see where the ball was at the end of a
  // frame; at 50 steps a second and 60 frames one frame in six has none, never two running.
  // So a target counts as touched only when the ball overlaps it at two frame ends in a row.
  // Each frame end is measured as it is flown: the flight's own steps, one waiting on the
  // last, leave the processor room for the measuring.
  std::fill(near_at_.begin(), near_at_.end(), -2);
  std::fill(hit_flags_.begin(), hit_flags_.end(), 0);
  FlightModel::fly(route, start, home, frame_time_, [&](int frame, engine::Vec3 p) {
    const engine::Vec2 at = seen_from_above(p);
    const int cell = cell_of(at);
    if (cell < 0) return;
    for (int k = cell_start_[cell]; k < cell_start_[cell + 1]; ++k) {
      const Nearby& nearby = cell_targets_[k];
      const engine::Vec2 d = at - nearby.center;
      if (glm::dot(d, d) > nearby.clear_squared) continue;
      const int t = nearby.target;
      if (hit_flags_[t] || !targets_[t].within(at, reach_)) continue;
      if (near_at_[t] == frame - 1) hit_flags_[t] = 1;
      near_at_[t] = frame;
    }
  });
  hit_.clear();
  for (size_t t = 0; t < targets_.size(); ++t)
    if (hit_flags_[t]) hit_.push_back(static_cast<int>(t));
  return hit_;
}

}  // namespace app
