#pragma once

#include "platform/physics/collider.h"

namespace engine {

// A sphere about its center; a non-uniform scale grows it by its largest factor.
class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void set_radius(float radius);

  WorldShape world_shape(const Vec3& position, const Quat& rotation,
                         const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
