#pragma once

#include <vector>

#include "app/bot/target_sweep.h"
#include "app/level/footprint.h"
#include "platform/core/math.h"

namespace app {

// The targets a shot touches, for many shots at the same targets (a sweep of headings): each
// flight is flown by FlightModel, with buffers kept from shot to shot, and each straight piece
// of it between two frame ends is measured against the targets of the grid cells it spans.
class ContactSweep {
 public:
  // `reach`: how close the ball's centre comes to a target to touch it.
  ContactSweep(const std::vector<Footprint>& targets, float reach, float frame_time);

  // The targets (indices into those given, rising) the route touches, flown from `start` and
  // eased home to `home`. Valid until the next call.
  const std::vector<int>& touched(const std::vector<engine::Vec3>& route, engine::Vec3 start,
                                  engine::Vec3 home);

 private:
  // The cell holding a point, or -1 outside the grid.
  int cell_of(engine::Vec2 p) const;

  std::vector<OutlineFrame> targets_;
  float reach_;
  float frame_time_;
  // A target as a cell lists it: its circle of reach (its bounding circle grown by the reach)
  // at hand, to pass over most points far from it without looking at the target itself.
  struct Nearby {
    engine::Vec2 center;
    float clear_squared;  // points further than this squared from the centre never touch it
    int target;
  };
  // Cell c lists the targets whose circle of reach overlaps it:
  // cell_targets_[cell_start_[c] .. cell_start_[c + 1]).
  engine::Vec2 grid_min_{0, 0};
  float cell_size_ = 1;
  float cells_per_unit_ = 1;
  int columns_ = 0, rows_ = 0;
  std::vector<int> cell_start_;
  std::vector<Nearby> cell_targets_;

  std::vector<int> near_at_;  // per target: the latest piece it was measured against
  std::vector<char> hit_flags_;
  std::vector<int> hit_;
};

}  // namespace app
