/*
 * Holds a cylinder's size and builds its world shape on request; a setter stores a value only if
 * accept_size takes it, then calls shape_changed().
 */
#include "platform/physics/cylinder_collider.h"

#include <algorithm>

namespace engine {

void CylinderCollider::set_radius(float radius) {
  if (!accept_size("radius", radius)) return;
  radius_ = radius;
  shape_changed();
}

void CylinderCollider::set_height(float height) {
  if (!accept_size("height", height)) return;
  height_ = height;
  shape_changed();
}

WorldShape CylinderCollider::world_shape(const Vec3& position, const Quat& rotation,
                                         const Vec3& scale) const {
  const Vec3d s = glm::abs(Vec3d(scale));
  // Radius 0.5 and height 2 under scale (2, 3, -1) give radius 1 and half height 3.
  return WorldShape::cylinder(world_center(position, rotation, scale), world_rotation(rotation),
                              radius_ * std::max(s.x, s.z), height_ * s.y * 0.5);
}

}  // namespace engine
