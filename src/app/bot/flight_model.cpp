#include "app/bot/flight_model.h"

#include "game/ball_movement.h"
#include "game/color_object_parent.h"

namespace app {

void FlightModel::simulate(const std::vector<engine::Vec3>& route, engine::Vec3 start,
                           engine::Vec3 home, float dt, std::vector<engine::Vec3>& trail,
                           float settle, int max_frames) {
  trail.clear();
  trail.push_back(start);
  engine::Vec3 p = start;
  int current = 0;
  for (int frame = 0; frame < max_frames; ++frame) {
    if (current < static_cast<int>(route.size())) {
      BallMovement::FlightStep(p, route, current, dt);
    } else {
      if (glm::distance(p, home) <= settle) break;
      p = ColorObjectParent::EaseHome(p, dt);
    }
    trail.push_back(p);
  }
}

}  // namespace app
