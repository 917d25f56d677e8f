/*
 * Connects the engine's colliders, bodies and ray casts to the Bullet world. A fixed step syncs
 * that world, takes its touching pairs and hands them to the contact tracker, which calls the
 * handlers; stepping_ stays true throughout to keep out nested steps.
 */
#include "platform/physics/physics.h"

#include <cmath>

#include "platform/bullet/bullet_world.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_tracker.h"

namespace engine {
namespace {

bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

GameObject& RayHit::object() const {
  return collider->game_object();
}

Physics::Physics(World& /*world*/)
    : bullet_(std::make_unique<BulletWorld>()), contacts_(std::make_unique<ContactTracker>()) {}

// Defined here because the unique_ptr members need the complete types, which the header only
// forward-declares.
Physics::~Physics() = default;

void Physics::add(Collider& collider) {
  bullet_->add(collider);
}
void Physics::remove(Collider& collider) {
  bullet_->remove(collider);
}
void Physics::add(RigidBody& body) {
  bullet_->add(body);
}
void Physics::remove(RigidBody& body) {
  bullet_->remove(body);
}
int Physics::collider_count() const {
  return bullet_->collider_count();
}

void Physics::fixed_step(float /*dt*/) {
  if (stepping_) {
    Log::error("Physics::fixed_step called from a contact handler; ignored");
    return;
  }
  stepping_ = true;
  bullet_->sync(true);
  contacts_->update(bullet_->touching_pairs());
  stepping_ = false;
}

void Physics::end_frame() {
  // A call made from a contact handler does nothing, so the step's own sync is not followed by
  // another halfway through delivery.
  if (!stepping_) bullet_->sync(false);
}

std::optional<RayHit> Physics::raycast(const Vec3& origin, const Vec3& direction,
                                       float max_distance, LayerMask mask) {
  // Measured in double, where a component of 1e-30 still has a nonzero square. `!(length > 0)`
  // below also catches NaN.
  const double length = glm::length(Vec3d(direction));
  if (!finite(origin) || !finite(direction) || !(length > 0) || std::isnan(max_distance)) {
    Log::error(
        "Physics::raycast: origin and direction must be finite, the direction not zero, "
        "the distance a number");
    return std::nullopt;
  }
  // A negative distance is a plain miss without an error line.
  if (max_distance < 0) return std::nullopt;
  bullet_->sync(false);
  return bullet_->raycast(Vec3d(origin), Vec3d(direction) / length,
                          std::min(max_distance, kRayReach), mask);
}

}  // namespace engine
