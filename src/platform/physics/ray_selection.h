#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/physics/world_shape.h"

namespace engine {

class Collider;

// A collider that a ray enters, and where.
struct RayCandidate {
  Collider* collider;
  uint64_t id;
  const WorldShape* shape;
  RayEntry entry;
};

struct RayChoice {
  const RayCandidate* hit;
  Vec3d point;
  Vec3d normal;
};

// The shapes whose surface passes through a point.
using ShapesAt = std::function<std::vector<const WorldShape*>(const Vec3d& point)>;

// Picks the nearest entry. Where it is an edge or a corner, of one collider or where several
// meet, the normal is the first that reflects the ray clear of every shape there (shapes_at):
// a face's normal (most head-on first), the bisector of one collider's faces, the bisector of all
// faces met, and last straight back. Among equals, the lower id wins.
RayChoice choose_ray_hit(std::vector<RayCandidate>& candidates, const Vec3d& origin,
                         const Vec3d& direction, const ShapesAt& shapes_at);

}  // namespace engine
