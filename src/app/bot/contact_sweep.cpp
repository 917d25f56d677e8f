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
  // The physics steps sweep the ball along where it was at the end of every frame, so a
  // target counts as touched when the ball's path between two frame ends, a straight piece,
  // comes within reach of it. Each piece is measured as it is flown: the flight's own steps,
  // one waiting on the last, leave the processor room for the measuring.
  std::fill(near_at_.begin(), near_at_.end(), -1);
  std::fill(hit_flags_.begin(), hit_flags_.end(), 0);
  engine::Vec2 from = seen_from_above(start);
  int piece = 0;
  FlightModel::fly(route, start, home, frame_time_, [&](int, engine::Vec3 p) {
    const engine::Vec2 a = from, b = seen_from_above(p);
    from = b;
    ++piece;
    const engine::Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    const int c0 = cell_of(lo), c1 = cell_of(hi);
    int col0, row0, col1, row1;
    if (c0 >= 0 && c1 >= 0) {
      col0 = c0 % columns_, row0 = c0 / columns_, col1 = c1 % columns_, row1 = c1 / columns_;
    } else {
      // A piece reaching outside the grid: the cells of the part inside.
      auto clamp_cell = [&](engine::Vec2 q, int& col, int& row) {
        col = std::clamp(static_cast<int>(std::floor((q.x - grid_min_.x) * cells_per_unit_)), 0,
                         columns_ - 1);
        row = std::clamp(static_cast<int>(std::floor((q.y - grid_min_.y) * cells_per_unit_)), 0,
                         rows_ - 1);
      };
      if (columns_ == 0 || hi.x < grid_min_.x || hi.y < grid_min_.y ||
          lo.x >= grid_min_.x + columns_ * cell_size_ || lo.y >= grid_min_.y + rows_ * cell_size_)
        return;
      clamp_cell(lo, col0, row0);
      clamp_cell(hi, col1, row1);
    }
    const engine::Vec2 ab = b - a;
    const float length_squared = glm::dot(ab, ab);
    for (int row = row0; row <= row1; ++row)
      for (int col = col0; col <= col1; ++col) {
        const int cell = row * columns_ + col;
        for (int k = cell_start_[cell]; k < cell_start_[cell + 1]; ++k) {
          const Nearby& nearby = cell_targets_[k];
          const int t = nearby.target;
          if (hit_flags_[t] || near_at_[t] == piece) continue;
          near_at_[t] = piece;  // looked at for this piece (a target sits in several cells)
          // The piece's nearest point to the target's centre, against its circle of reach.
          const float u =
              length_squared > 0
                  ? std::clamp(glm::dot(nearby.center - a, ab) / length_squared, 0.0f, 1.0f)
                  : 0.0f;
          const engine::Vec2 d = a + ab * u - nearby.center;
          if (glm::dot(d, d) > nearby.clear_squared) continue;
          const bool near = length_squared > 0 ? targets_[t].segment_distance(a, b) < reach_
                                               : targets_[t].within(b, reach_);
          if (near) hit_flags_[t] = 1;
        }
      }
  });
  hit_.clear();
  for (size_t t = 0; t < targets_.size(); ++t)
    if (hit_flags_[t]) hit_.push_back(static_cast<int>(t));
  return hit_;
}

}  // namespace app
