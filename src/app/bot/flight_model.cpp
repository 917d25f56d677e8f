#include "app/bot/flight_model.h"

#include <algorithm>

namespace app {

void FlightModel::simulate(const std::vector<engine::Vec3>& route, engine::Vec3 start,
                           engine::Vec3 home, float dt, std::vector<engine::Vec3>& trail,
                           float settle, int max_frames) {
  trail.clear();
  trail.push_back(start);
  engine::Vec3 p = start;
  size_t current = 0;
  for (int frame = 0; frame < max_frames; ++frame) {
    if (current < route.size()) {
      if (glm::distance(p, route[current]) < kReachDistance) ++current;
      if (current < route.size()) p = engine::move_towards(p, route[current], kSpeed * dt);
    } else {
      if (glm::distance(p, home) <= settle) break;
      p += (home - p) * std::clamp(dt * kHomeEase, 0.0f, 1.0f);
    }
    trail.push_back(p);
  }
}

}  // namespace app
