#pragma once

#include "platform/physics/collider.h"

namespace engine {

// A capsule: a cylinder with hemispherical ends, `height` long from tip to tip along one of the
// object's local axes. A height below twice the radius leaves a sphere.
class CapsuleCollider : public Collider {
 public:
  enum class Axis { X, Y, Z };

  float radius() const { return radius_; }
  void set_radius(float radius);
  float height() const { return height_; }
  void set_height(float height);
  Axis direction() const { return direction_; }
  void set_direction(Axis direction);

  WorldShape world_shape(const Vec3& position, const Quat& rotation,
                         const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  Axis direction_ = Axis::Y;
};

}  // namespace engine
