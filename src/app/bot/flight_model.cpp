/*
 * Collects the positions that fly() visits into the caller's vector, which is cleared first so
 * that no earlier flight remains.
 */
#include "app/bot/flight_model.h"

namespace app {

void FlightModel::simulate(const std::vector<engine::Vec3>& route, engine::Vec3 start,
                           engine::Vec3 home, float dt, std::vector<engine::Vec3>& trail,
                           float settle, int max_frames) {
  trail.clear();
  fly(
      route, start, home, dt, [&](int, engine::Vec3 p) { trail.push_back(p); }, settle, max_frames);
}

}  // namespace app
