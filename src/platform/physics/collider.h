#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/world_shape.h"

namespace engine {

class RigidBody;
struct ColliderProxy;

// Base of the collision shapes. Pose and scale come from the object's transform, the layer from
// its object; a collider takes part in ray casts and contacts while it is active and enabled.
class Collider : public Component {
 public:
  // Offset of the shape from the object's origin, in the object's local space.
  const Vec3& center() const { return center_; }
  void set_center(const Vec3& center);

  // The live rigid body on this object or on the nearest ancestor with one; nullptr for a static
  // collider.
  RigidBody* attached_rigid_body() const;

  // The shape at a world pose and scale.
  virtual WorldShape world_shape(const Vec3& position, const Quat& rotation,
                                 const Vec3& scale) const = 0;
  // Moves with every change of the shape's values, so the world rebuilds a shape only then.
  uint32_t shape_version() const { return shape_version_; }
  // Grows with every shape change of any collider, as Transform::pose_changes does for poses.
  static uint64_t shape_changes() { return shape_changes_.load(std::memory_order_relaxed); }

  void on_enable() final;
  void on_disable() final;

 protected:
  void shape_changed() {
    ++shape_version_;
    shape_changes_.fetch_add(1, std::memory_order_relaxed);
  }
  // A size must be finite and not negative; anything else is refused with an error line.
  bool accept_size(std::string_view what, float value) const;
  Vec3d world_center(const Vec3& position, const Quat& rotation, const Vec3& scale) const;
  static Mat3d world_rotation(const Quat& rotation);

 private:
  friend class BulletWorld;
  friend class ContactTracker;
  Vec3 center_{0};
  uint32_t shape_version_ = 0;
  static inline std::atomic<uint64_t> shape_changes_{0};
  ColliderProxy* proxy_ = nullptr;
  uint64_t world_id_ = 0;  // new each time it enters the collision world; 0 while out
};

}  // namespace engine
