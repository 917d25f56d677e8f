#pragma once

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/layers.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/physics.h"
#include "platform/physics/ray_selection.h"
#include "platform/physics/world_shape.h"

namespace engine {

class Collider;
class GameObject;
class RigidBody;
class Transform;

// A collider's place in the Bullet collision world.
struct ColliderProxy {
  Collider* collider = nullptr;
  uint64_t id = 0;
  size_t index = 0;  // in BulletWorld::proxies_
  std::unique_ptr<btCollisionShape> bullet_shape;
  std::unique_ptr<btCollisionObject> object;  // goes before its shape
  WorldShape shape;
  const RigidBody* body = nullptr;  // attached to, as of the last fixed step
  bool attached = false;
  uint64_t moves = 0;  // grows whenever the pose or the shape changed
  // A sphere on a body: its earlier centres since the last fixed step, oldest first. The step
  // sweeps the sphere along them to its centre now, so a fast ball touches what it passes
  // between two steps.
  std::vector<Vec3d> trail;
  bool swept = false;  // the last fixed step swept it: its verdicts are for that sweep
};

// A pair's answer from the last fixed step that tested it, kept while neither collider moves:
// targets resting on the floor are never tested again until one of them moves.
struct PairVerdict {
  uint64_t first_moves = 0;
  uint64_t second_moves = 0;
  bool touching = false;
};

// The inputs a collider's shape was last built from, kept densely: they are checked for every
// collider before every ray cast.
struct PoseKey {
  const Transform* transform = nullptr;
  const Collider* collider = nullptr;
  bool posed = false;
  uint64_t stamp = 0;  // Transform::world_stamp() when last looked at
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
  uint32_t shape_version = 0;
};

// The Bullet side of Physics: one btCollisionWorld over a btDbvtBroadphase. Bullet finds the
// candidates (pairs whose bounds overlap, colliders whose bounds a ray crosses); the exact answers
// come from WorldShape where Bullet's own are approximate, and from Bullet's contact algorithms
// elsewhere.
class BulletWorld {
 public:
  BulletWorld();
  ~BulletWorld();
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  void add(Collider& collider);
  void remove(Collider& collider);
  void add(RigidBody& body);
  void remove(RigidBody& body);
  int collider_count() const { return static_cast<int>(proxies_.size()); }

  // Colliders follow their objects; with attachments, also whether they hang on a rigid body.
  // Nothing is re-posed while no transform, shape, collider or body changed since the last sync.
  void sync(bool attachments);
  // The pairs touching now (distance <= 0), static pairs left out.
  const std::vector<TouchingPair>& touching_pairs();
  // A cast along a unit direction, after sync. It changes nothing in the world (its scratch
  // lists are the calling thread's own): several threads may cast at once while nothing moves.
  std::optional<RayHit> raycast(const Vec3d& origin, const Vec3d& direction, double reach,
                                LayerMask mask);

 private:
  // Re-poses one collider if its object moved; true if its shape in the world changed.
  bool update_pose(size_t index);
  void insert(ColliderProxy& proxy);
  bool touching(btBroadphasePair& pair, const ColliderProxy& a, const ColliderProxy& b);
  // The pairs a sphere with a trail met along it, added to touching_ (once each).
  void add_swept_pairs(ColliderProxy& sphere);
  std::vector<const WorldShape*> shapes_at(const Vec3d& point, LayerMask mask);
  const RigidBody* body_of(const Transform& transform) const;

  // A level has a few dozen pieces: pools of this size, not Bullet's default 4096, are
  // plenty, and a full pool only hands further ones to the heap.
  static btDefaultCollisionConstructionInfo small_pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration configuration_{small_pools()};
  btCollisionDispatcher dispatcher_{&configuration_};
  btDbvtBroadphase broadphase_;
  btCollisionWorld world_{&dispatcher_, &broadphase_, &configuration_};
  btManifoldArray manifolds_;
  std::vector<std::unique_ptr<ColliderProxy>> proxies_;
  std::vector<PoseKey> poses_;  // by the index of proxies_
  // The colliders' objects by the index of proxies_, kept densely: a ray cast checks the layer
  // of every collider.
  std::vector<const GameObject*> objects_;
  // The live rigid bodies by object: looked up for every collider at every fixed step.
  std::unordered_multimap<const GameObject*, const RigidBody*> bodies_;
  uint64_t next_id_ = 0;
  // The change counts as of the last sync: while they stand, every proxy is still posed (and
  // attached) as it should be.
  struct SyncMark {
    uint64_t poses = ~0ull, shapes = ~0ull, membership = ~0ull;
    bool operator==(const SyncMark&) const = default;
  };
  SyncMark posed_, attached_;
  // Something moved, came or went since touching_pairs() last looked: until then its answer
  // stands as it is.
  bool contacts_stale_ = true;
  uint64_t membership_ = 0;  // grows with every collider or body added or removed
  std::unordered_map<uint64_t, PairVerdict> verdicts_;  // by pair_key of the two proxy ids
  std::vector<TouchingPair> touching_;
  std::vector<uint64_t> found_keys_;  // pair keys in touching_, for the swept pairs
};

}  // namespace engine
