#pragma once

#include "platform/physics/collider.h"

namespace engine {

// A box of the given size (edge lengths along the object's local axes) about its center.
class BoxCollider : public Collider {
 public:
  const Vec3& size() const { return size_; }
  void set_size(const Vec3& size);

  WorldShape world_shape(const Vec3& position, const Quat& rotation,
                         const Vec3& scale) const override;

 private:
  Vec3 size_{1, 1, 1};
};

}  // namespace engine
