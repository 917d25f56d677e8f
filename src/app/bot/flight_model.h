#pragma once

#include <vector>

#include "game/ball_movement.h"
#include "game/color_object_parent.h"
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

  // The same frame ends, each handed to visit(index in the trail, position) as it is flown.
  template <class Visit>
  static void fly(const std::vector<engine::Vec3>& route, engine::Vec3 start, engine::Vec3 home,
                  float dt, Visit&& visit, float settle = 0.002f, int max_frames = 2000) {
    visit(0, start);
    engine::Vec3 p = start;
    int current = 0;
    for (int frame = 0; frame < max_frames; ++frame) {
      if (current < static_cast<int>(route.size())) {
        BallMovement::FlightStep(p, route, current, dt);
      } else {
        if (glm::distance(p, home) <= settle) break;
        p = ColorObjectParent::EaseHome(p, dt);
      }
      visit(frame + 1, p);
    }
  }
};

}  // namespace app
