#pragma once

#include "app/level/footprint.h"

namespace app {

// Shortest distance, seen from above, between the segment a-b and an outline (0 when the
// segment crosses it).
float segment_distance(const Footprint& outline, engine::Vec2 a, engine::Vec2 b);

}  // namespace app
