/*
 * Shared ground of the collision shapes: it validates their values, enters and removes them from
 * the physics world as they are enabled and disabled, and gives derived shapes their world center
 * and rotation. Accepted changes end in shape_changed(), which moves the version counters.
 */
#include "platform/physics/collider.h"

#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/world.h"

namespace engine {

void Collider::set_center(const Vec3& center) {
  if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
    Log::error(class_name() + " on \"" + game_object().name() + "\": center must be finite");
    return;
  }
  center_ = center;
  shape_changed();
}

RigidBody* Collider::attached_rigid_body() const {
  // A disabled body does not end the search, which goes on to the object's other bodies and then
  // its parents.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (RigidBody* body : t->game_object().get_components<RigidBody>())
      if (body->is_active_and_enabled()) return body;
  return nullptr;
}

void Collider::on_enable() {
  world().physics().add(*this);
}
void Collider::on_disable() {
  world().physics().remove(*this);
}

bool Collider::accept_size(std::string_view what, float value) const {
  if (std::isfinite(value) && value >= 0) return true;
  Log::error(class_name() + " on \"" + game_object().name() + "\": " + std::string(what) +
             " must be finite and not negative, got " + std::to_string(value));
  return false;
}

Vec3d Collider::world_center(const Vec3& position, const Quat& rotation, const Vec3& scale) const {
  // The offset is scaled, then rotated, then moved: unrotated, center 1 at scale 2 and position 5
  // gives 7.
  return Vec3d(position) + world_rotation(rotation) * (Vec3d(center_) * Vec3d(scale));
}

Mat3d Collider::world_rotation(const Quat& rotation) {
  // The matrix conversion expects a unit quaternion.
  return glm::mat3_cast(glm::normalize(glm::dquat(rotation)));
}

}  // namespace engine
