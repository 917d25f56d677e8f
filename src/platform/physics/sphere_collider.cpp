/*
 * Holds a sphere's radius, changed only through a checked setter, and builds its world shape.
 */
#include "platform/physics/sphere_collider.h"

#include <algorithm>

namespace engine {

void SphereCollider::set_radius(float radius) {
  if (!accept_size("radius", radius)) return;
  radius_ = radius;
  shape_changed();
}

WorldShape SphereCollider::world_shape(const Vec3& position, const Quat& rotation,
                                       const Vec3& scale) const {
  // Signs are dropped: radius 0.5 under scale (1, -3, 2) becomes 1.5.
  const Vec3d s = glm::abs(Vec3d(scale));
  return WorldShape::sphere(world_center(position, rotation, scale),
                            radius_ * std::max({s.x, s.y, s.z}));
}

}  // namespace engine
