/*
 * Holds a capsule's dimensions and axis, and converts them to a world shape made of a radius and
 * half the length of the straight middle part.
 */
#include "platform/physics/capsule_collider.h"

#include <algorithm>

namespace engine {

void CapsuleCollider::set_radius(float radius) {
  if (!accept_size("radius", radius)) return;
  radius_ = radius;
  shape_changed();
}

void CapsuleCollider::set_height(float height) {
  if (!accept_size("height", height)) return;
  height_ = height;
  shape_changed();
}

void CapsuleCollider::set_direction(Axis direction) {
  direction_ = direction;
  shape_changed();
}

WorldShape CapsuleCollider::world_shape(const Vec3& position, const Quat& rotation,
                                        const Vec3& scale) const {
  const Vec3d s = glm::abs(Vec3d(scale));
  const int axis = static_cast<int>(direction_);
  // The cross-section stays round under uneven scale by taking the larger of the two other axes.
  const double across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  const double radius = radius_ * across;
  // Radius 0.5 and height 2 at scale 1 leave 0.5; a height of 0.5 would give -0.25, clamped to 0,
  // a sphere.
  const double half_segment = std::max(0.0, height_ * s[axis] * 0.5 - radius);
  // The shape lies along its local y: turn local y onto the chosen axis.
  Mat3d to_axis(1);
  // The vectors are columns, so the second one is where local y ends up.
  if (direction_ == Axis::X) to_axis = Mat3d(Vec3d(0, -1, 0), Vec3d(1, 0, 0), Vec3d(0, 0, 1));
  if (direction_ == Axis::Z) to_axis = Mat3d(Vec3d(1, 0, 0), Vec3d(0, 0, 1), Vec3d(0, -1, 0));
  return WorldShape::capsule(world_center(position, rotation, scale),
                             world_rotation(rotation) * to_axis, radius, half_segment);
}

}  // namespace engine
