#pragma once

#include "platform/core/math.h"

namespace app {

// The outline of an object seen from above (x, z): a turned rectangle or a circle. Used to
// check that a level's pieces do not overlap.
struct Footprint {
  engine::Vec2 center{0, 0};
  engine::Vec2 half_extents{0, 0};  // rectangle: half size along its own axes
  float angle_degrees = 0;          // turn about world Y
  float radius = 0;                 // > 0: a circle

  static Footprint box(engine::Vec3 center, engine::Vec3 size, float rotation_y);
  static Footprint circle(engine::Vec3 center, float radius);

  bool contains(engine::Vec2 point) const;
};

// True when the two outlines share more than a sliver of area (touching is allowed).
bool overlaps(const Footprint& a, const Footprint& b);

}  // namespace app
