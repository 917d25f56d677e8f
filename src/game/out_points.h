#pragma once

#include "platform/core/math.h"

// One path cast that hit a surface: where it hit, and the mirrored direction of the next cast.
struct outPoints {
  engine::Vec3 HitPoint{0, 0, 0};
  engine::Vec3 Direction{0, 0, 1};
};
