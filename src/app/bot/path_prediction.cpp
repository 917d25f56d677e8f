/*
 * Turns headings into flat unit directions and traces paths with the game's own rules.
 */
#include "app/bot/path_prediction.h"

#include <cmath>

#include "game/path_trace.h"

namespace app {

engine::Vec3 heading_forward(float heading_degrees) {
  float a = glm::radians(heading_degrees);
  // Unit length with y zero: 90 degrees gives +X.
  return {std::sin(a), 0, std::cos(a)};
}

void predict_path(engine::Physics& physics, const PathQuery& query,
                  std::vector<engine::Vec3>& points) {
  TracePath(physics, {query.mask, query.max_points}, query.origin, query.forward, points);
}

}  // namespace app
