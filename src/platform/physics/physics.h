#pragma once

#include <limits>
#include <memory>
#include <optional>

#include "platform/core/layers.h"
#include "platform/core/math.h"

namespace engine {

class World;
class GameObject;
class Collider;
class RigidBody;
class BulletWorld;
class ContactTracker;

struct RayHit {
  Vec3 point;
  Vec3 normal;  // unit length
  float distance;
  Collider* collider;
  GameObject& object() const;
};

// The collision world of a World (collision only: nothing is pushed or falls).
//
// Colliders take part while they are active and enabled, at their object's pose, scale and
// layer. A collider is attached to the live rigid body on its object or its nearest ancestor
// with one, else it is static. Static colliders never meet each other, nor do the colliders of
// one object or of one body.
//
// Ray casts are exact for every shape. A cast never reports a collider that contains its origin
// or whose surface it is leaving; a cast that starts on a surface and goes in reports it at
// distance 0, so a ray reflected at a hit point and cast again goes on from there. Where the
// nearest hit is an edge or a corner (of one collider or where several meet), the normal is one
// that reflects the ray away from every collider there: a face normal where one does, else the
// faces' bisector, else straight back.
//
// Contacts: each fixed step finds the pairs of colliders that touch (distance <= 0; exact for
// any pair with a sphere, Bullet's contact algorithms with sharp edges otherwise). It sends
// on_contact_begin on the first step of a contact, on_contact_stay on every later step of it and
// on_contact_end on the first step without it, to the live components of both objects, each
// told the other object: all ends, then begins, then stays. All of a step's events are worked
// out before any is sent, so handlers may move, disable or remove anything.
// A collider that is disabled or whose object is deactivated leaves at once; its contacts end
// at the next step. An object asked to be removed takes part in no event from then on, not even
// an end: the object is gone.
class Physics {
 public:
  // How far an unbounded cast reaches: many times any arena.
  static constexpr float kRayReach = 10000;

  explicit Physics(World& world);
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // One fixed step: colliders follow their objects, contacts are worked out and delivered.
  // A sphere on a body is swept from where it was at the last step, through where it was at
  // the end of each frame since, to where it is now: it touches everything it passed, however
  // far it moved between two steps.
  void fixed_step(float dt);
  // The frame loop's call when a frame's components have run: moving spheres note where they
  // are, for the next fixed step's sweep.
  void end_frame();

  // A ray with no distance limit when max_distance is infinite (then it reaches kRayReach).
  // raycast may be called from several threads at once while nothing in the world changes (no
  // transform or collider in any world, no body, no fixed step), once a cast has run on one
  // thread since the last change: that cast brings the colliders up to their objects, later
  // ones write nothing. Only casts it takes are safe so: one refused (an origin or direction
  // not finite) logs an error line, and the log is for one thread.
  std::optional<RayHit> raycast(const Vec3& origin, const Vec3& direction,
                                float max_distance = std::numeric_limits<float>::infinity(),
                                LayerMask mask = kAllLayers);

  // Colliders in the collision world now.
  int collider_count() const;

 private:
  friend class Collider;
  friend class RigidBody;
  void add(Collider& collider);
  void remove(Collider& collider);
  void add(RigidBody& body);
  void remove(RigidBody& body);

  std::unique_ptr<BulletWorld> bullet_;
  std::unique_ptr<ContactTracker> contacts_;
  bool stepping_ = false;
};

}  // namespace engine
