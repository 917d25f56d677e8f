/*
 * Checks and stores a box's edge lengths and turns them into a world-space shape.
 */
#include "platform/physics/box_collider.h"

namespace engine {

void BoxCollider::set_size(const Vec3& size) {
  if (!accept_size("size.x", size.x) || !accept_size("size.y", size.y) ||
      !accept_size("size.z", size.z))
    return;
  size_ = size;
  shape_changed();
}

WorldShape BoxCollider::world_shape(const Vec3& position, const Quat& rotation,
                                    const Vec3& scale) const {
  // Edge lengths become half extents, and abs handles mirroring: size 2 at scale -3 gives 3.
  return WorldShape::box(world_center(position, rotation, scale), world_rotation(rotation),
                         glm::abs(Vec3d(size_) * Vec3d(scale)) * 0.5);
}

}  // namespace engine
