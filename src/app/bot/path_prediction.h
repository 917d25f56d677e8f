#pragma once

#include <vector>

#include "platform/core/layers.h"
#include "platform/core/math.h"

namespace engine {
class Physics;
}

namespace app {

// The path PathRayCasting would build for a heading (the game's own TracePath), without
// touching the component's own list.
struct PathQuery {
  engine::Vec3 origin;   // world position of the ball's first child (the ray origin)
  engine::Vec3 forward;  // the ball's forward for the heading
  engine::LayerMask mask = engine::kAllLayers;
  int max_points = 0;
};

void predict_path(engine::Physics& physics, const PathQuery& query,
                  std::vector<engine::Vec3>& points);

// The forward direction of a heading in degrees (0: +Z towards "Top", positive: to the right).
engine::Vec3 heading_forward(float heading_degrees);

}  // namespace app
