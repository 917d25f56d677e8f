#pragma once

#include <vector>

#include "app/bot/target_sweep.h"
#include "app/level/footprint.h"
#include "platform/core/math.h"

namespace app {

// The targets a shot touches, for many shots at the same targets (a sweep of headings): each
// flight is flown by FlightModel into buffers kept from shot to shot, and a target is looked
// at closely only where the ball comes near it.
class ContactSweep {
 public:
  // `reach`: how close the ball's centre comes to a target to touch it.
  ContactSweep(const std::vector<Footprint>& targets, float reach, float frame_time);

  // The targets (indices into those given, rising) the route touches, flown from `start` and
  // eased home to `home`. Valid until the next call.
  const std::vector<int>& touched(const std::vector<engine::Vec3>& route, engine::Vec3 start,
                                  engine::Vec3 home);

 private:
  bool touches(const OutlineFrame& target) const;

  std::vector<OutlineFrame> targets_;
  float reach_;
  float frame_time_;
  std::vector<engine::Vec3> trail_;
  std::vector<float> longest_step_;  // the longest step of the trail from each frame end on
  std::vector<int> hit_;
};

}  // namespace app
