#pragma once

#include "platform/physics/collider.h"

namespace engine {

// An upright cylinder about its center: `height` along the object's local y, flat caps.
class CylinderCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void set_radius(float radius);
  float height() const { return height_; }
  void set_height(float height);

  WorldShape world_shape(const Vec3& position, const Quat& rotation,
                         const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2;
};

}  // namespace engine
