/*
 * Enters the body in its world's physics when enabled and takes it out when disabled.
 */
#include "platform/physics/rigid_body.h"

#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"

namespace engine {

void RigidBody::on_enable() {
  world().physics().add(*this);
}
void RigidBody::on_disable() {
  world().physics().remove(*this);
}

void RigidBody::set_mass(float mass) {
  // NaN is not below zero, so it takes the isfinite test to refuse it; zero mass is accepted.
  if (!std::isfinite(mass) || mass < 0) {
    Log::error("RigidBody on \"" + game_object().name() +
               "\": mass must be finite and not negative, got " + std::to_string(mass));
    return;
  }
  mass_ = mass;
}

}  // namespace engine
