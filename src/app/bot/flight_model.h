#pragma once

#include <vector>

#include "platform/core/math.h"

namespace app {

// Where the ball's centre is at the end of each frame of a shot along a route, flown by the
// ball controller's rules (a point counts as reached within 0.1, 5 units a second) and then
// eased home by the target container (a share of frame time x 5 of the way each frame), at a
// fixed frame time.
struct FlightModel {
  static constexpr float kSpeed = 5;
  static constexpr float kReachDistance = 0.1f;
  static constexpr float kHomeEase = 5;

  // trail[0] is the start; the last entry is within `settle` of home (or the frame cap).
  static void simulate(const std::vector<engine::Vec3>& route, engine::Vec3 start,
                       engine::Vec3 home, float dt, std::vector<engine::Vec3>& trail,
                       float settle = 0.002f, int max_frames = 2000);
};

}  // namespace app
