#pragma once

#include <vector>

#include "platform/core/math.h"

namespace app {

// Where the ball's centre is at the end of each frame of a shot along a route, flown by the
// ball controller's own step (BallMovement::FlightStep) and then eased home by the target
// container's (ColorObjectParent::EaseHome), at a fixed frame time.
struct FlightModel {
  // trail[0] is the start; the last entry is within `settle` of home (or the frame cap).
  // `home` is where the container eases the ball to, ColorObjectParent::BallHome.
  static void simulate(const std::vector<engine::Vec3>& route, engine::Vec3 start,
                       engine::Vec3 home, float dt, std::vector<engine::Vec3>& trail,
                       float settle = 0.002f, int max_frames = 2000);
};

}  // namespace app
