#include "platform/bullet/bullet_world.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/ray_selection.h"
#include "platform/physics/rigid_body.h"

namespace engine {
namespace {

// Contact points this far apart still touch: float poses put exactly touching shapes a rounding
// error apart.
constexpr double kContactTolerance = 1e-6;

btVector3 to_bullet(const Vec3d& v) {
  return btVector3(btScalar(v.x), btScalar(v.y), btScalar(v.z));
}

btTransform to_bullet(const WorldShape& shape) {
  const Mat3d& m = shape.rotation();  // glm is column-major; btMatrix3x3 takes rows
  const btMatrix3x3 basis{btScalar(m[0][0]), btScalar(m[1][0]), btScalar(m[2][0]),
                          btScalar(m[0][1]), btScalar(m[1][1]), btScalar(m[2][1]),
                          btScalar(m[0][2]), btScalar(m[1][2]), btScalar(m[2][2])};
  return btTransform(basis, to_bullet(shape.center()));
}

// Margins 0: Bullet's default margin rounds box and cylinder edges by up to 0.04, which is
// nearly the size of a target.
std::unique_ptr<btCollisionShape> make_bullet_shape(const WorldShape& shape) {
  const auto r = btScalar(shape.radius());
  const auto h = btScalar(shape.half_length());
  std::unique_ptr<btCollisionShape> made;
  switch (shape.kind()) {
    case WorldShape::Kind::Box:
      made = std::make_unique<btBoxShape>(to_bullet(shape.half_extents()));
      break;
    case WorldShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(r);
    case WorldShape::Kind::Capsule:
      return std::make_unique<btCapsuleShape>(r, 2 * h);
    case WorldShape::Kind::Cylinder:
      made = std::make_unique<btCylinderShape>(btVector3(r, h, r));
      break;
  }
  made->setMargin(0);
  return made;
}

ColliderProxy& proxy_of(const btBroadphaseProxy* handle) {
  auto* object = static_cast<const btCollisionObject*>(handle->m_clientObject);
  return *static_cast<ColliderProxy*>(object->getUserPointer());
}

struct BoxCandidates : btBroadphaseAabbCallback {
  std::vector<ColliderProxy*> found;
  bool process(const btBroadphaseProxy* handle) override {
    found.push_back(&proxy_of(handle));
    return true;
  }
};

// Earlier centres a sphere keeps between two fixed steps: one or two a frame at any frame rate
// the game runs at; beyond this the second oldest is dropped, the sweep's start kept.
constexpr size_t kMaxTrail = 32;

// The least signed distance from `shape` to a point on the segment a-b. The signed distance
// from a convex shape is convex along any line, so a golden-section search finds its minimum.
double segment_clearance(const WorldShape& shape, const Vec3d& a, const Vec3d& b) {
  constexpr double kInvPhi = 0.6180339887498949;
  double lo = 0, hi = 1;
  double x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
  double f1 = shape.signed_distance(a + (b - a) * x1), f2 = shape.signed_distance(a + (b - a) * x2);
  // 1e-9 of the segment: far below the contact tolerance for any step a ball takes.
  for (int i = 0; i < 45; ++i) {
    if (f1 < f2) {
      hi = x2, x2 = x1, f2 = f1;
      x1 = hi - kInvPhi * (hi - lo);
      f1 = shape.signed_distance(a + (b - a) * x1);
    } else {
      lo = x1, x1 = x2, f1 = f2;
      x2 = lo + kInvPhi * (hi - lo);
      f2 = shape.signed_distance(a + (b - a) * x2);
    }
  }
  return std::min({f1, f2, shape.signed_distance(a), shape.signed_distance(b)});
}

// Proxy ids are handed out in order and never reused; 32 bits each is room for four billion.
uint64_t pair_key(uint64_t a, uint64_t b) {
  return a < b ? (a << 32) | (b & 0xffffffffu) : (b << 32) | (a & 0xffffffffu);
}

bool on_layers(const ColliderProxy& proxy, LayerMask mask) {
  return (Layers::bit(proxy.collider->game_object().layer()) & mask) != 0;
}

}  // namespace

BulletWorld::BulletWorld() = default;

BulletWorld::~BulletWorld() {
  for (auto& proxy : proxies_) {
    world_.removeCollisionObject(proxy->object.get());
    proxy->collider->proxy_ = nullptr;
    proxy->collider->world_id_ = 0;
  }
}

void BulletWorld::add(Collider& collider) {
  if (collider.proxy_) return;
  auto proxy = std::make_unique<ColliderProxy>();
  proxy->collider = &collider;
  proxy->id = ++next_id_;
  proxy->index = proxies_.size();
  proxy->object = std::make_unique<btCollisionObject>();
  proxy->object->setUserPointer(proxy.get());
  proxy->object->setActivationState(DISABLE_DEACTIVATION);
  proxy->body = body_of(collider.transform());
  proxy->attached = proxy->body != nullptr;
  collider.proxy_ = proxy.get();
  collider.world_id_ = proxy->id;
  ColliderProxy& added = *proxy;
  ++membership_;
  contacts_stale_ = true;
  proxies_.push_back(std::move(proxy));
  poses_.push_back({&collider.transform(), &collider});
  objects_.push_back(&collider.game_object());
  update_pose(added.index);
  insert(added);
}

void BulletWorld::remove(Collider& collider) {
  ColliderProxy* proxy = collider.proxy_;
  if (!proxy) return;
  world_.removeCollisionObject(proxy->object.get());
  collider.proxy_ = nullptr;
  collider.world_id_ = 0;
  ++membership_;
  contacts_stale_ = true;
  // Verdicts of pairs with the removed collider would linger; the rest are cheap to redo.
  verdicts_.clear();
  const size_t index = proxy->index;
  std::swap(proxies_[index], proxies_.back());
  std::swap(poses_[index], poses_.back());
  std::swap(objects_[index], objects_.back());
  proxies_[index]->index = index;
  proxies_.pop_back();
  poses_.pop_back();
  objects_.pop_back();
}

void BulletWorld::add(RigidBody& body) {
  bodies_.emplace(&body.game_object(), &body);
  ++membership_;
}

void BulletWorld::remove(RigidBody& body) {
  auto [first, last] = bodies_.equal_range(&body.game_object());
  for (auto it = first; it != last; ++it)
    if (it->second == &body) {
      bodies_.erase(it);
      ++membership_;
      return;
    }
}

const RigidBody* BulletWorld::body_of(const Transform& transform) const {
  for (const Transform* t = &transform; t; t = t->parent())
    if (auto it = bodies_.find(&t->game_object()); it != bodies_.end()) return it->second;
  return nullptr;
}

// Static colliders sit in their own filter group, which does not collide with itself.
void BulletWorld::insert(ColliderProxy& proxy) {
  btCollisionObject& object = *proxy.object;
  const int group =
      proxy.attached ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter;
  const int mask = proxy.attached ? btBroadphaseProxy::AllFilter
                                  : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
  object.setCollisionFlags(proxy.attached ? btCollisionObject::CF_KINEMATIC_OBJECT
                                          : btCollisionObject::CF_STATIC_OBJECT);
  world_.addCollisionObject(&object, group, mask);
  world_.updateSingleAabb(&object);  // the bounds grow by the contact threshold
}

bool BulletWorld::update_pose(size_t index) {
  PoseKey& key = poses_[index];
  const Transform& transform = *key.transform;
  const uint64_t stamp = transform.world_stamp();
  const uint32_t version = key.collider->shape_version();
  if (key.posed && stamp == key.stamp && version == key.shape_version) return false;
  // A top-level object's world pose is its local one, read inline.
  const bool top = transform.parent() == nullptr;
  const Vec3 position = top ? transform.local_position() : transform.position();
  const Quat rotation = top ? transform.local_rotation() : transform.rotation();
  const Vec3 scale = top ? transform.local_scale() : transform.lossy_scale();
  key.stamp = stamp;
  if (key.posed && position == key.position && rotation == key.rotation && scale == key.scale &&
      version == key.shape_version)
    return false;
  key = {key.transform, key.collider, true, stamp, position, rotation, scale, version};

  ColliderProxy& proxy = *proxies_[index];
  ++proxy.moves;
  WorldShape shape = proxy.collider->world_shape(position, rotation, scale);
  if (proxy.attached && proxy.bullet_shape && shape.kind() == WorldShape::Kind::Sphere &&
      proxy.shape.kind() == WorldShape::Kind::Sphere && shape.center() != proxy.shape.center()) {
    // Full (a very high frame rate): the sweep keeps its start and cuts a corner after it.
    if (proxy.trail.size() == kMaxTrail) proxy.trail.erase(proxy.trail.begin() + 1);
    proxy.trail.push_back(proxy.shape.center());
  }
  const bool reshape = !proxy.bullet_shape || !shape.same_dimensions(proxy.shape);
  proxy.shape = shape;

  btCollisionObject& object = *proxy.object;
  object.setWorldTransform(to_bullet(shape));
  const bool inserted = object.getBroadphaseHandle() != nullptr;
  if (reshape) {
    // A new shape needs new contact algorithms: leave the world and come back.
    if (inserted) world_.removeCollisionObject(&object);
    std::unique_ptr<btCollisionShape> fresh = make_bullet_shape(shape);
    object.setCollisionShape(fresh.get());
    proxy.bullet_shape = std::move(fresh);
    if (inserted) insert(proxy);
  } else if (inserted) {
    world_.updateSingleAabb(&object);
  }
  return true;
}

void BulletWorld::sync(bool attachments) {
  const SyncMark now{Transform::pose_changes(), Collider::shape_changes(), membership_};
  const bool pose_due = posed_ != now;
  const bool attach_due = attachments && attached_ != now;
  if (!pose_due && !attach_due) return;
  for (size_t i = 0; i < proxies_.size(); ++i) {
    if (pose_due && update_pose(i)) contacts_stale_ = true;
    ColliderProxy& proxy = *proxies_[i];
    if (!attach_due) continue;
    proxy.body = body_of(*poses_[i].transform);
    const bool attached = proxy.body != nullptr;
    if (attached == proxy.attached) continue;
    world_.removeCollisionObject(proxy.object.get());
    proxy.attached = attached;
    insert(proxy);
    contacts_stale_ = true;
  }
  posed_ = now;
  if (attachments) attached_ = now;
}

const std::vector<TouchingPair>& BulletWorld::touching_pairs() {
  std::vector<TouchingPair>& found = touching_;
  // A sweep's contacts hold for its own step: the next one looks afresh.
  for (auto& proxy : proxies_)
    if (proxy->swept) {
      proxy->swept = false;
      ++proxy->moves;
      contacts_stale_ = true;
    }
  if (!contacts_stale_) return found;
  contacts_stale_ = false;
  found.clear();
  world_.computeOverlappingPairs();
  btBroadphasePairArray& pairs = broadphase_.getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    btBroadphasePair& pair = pairs[i];
    const ColliderProxy& a = proxy_of(pair.m_pProxy0);
    const ColliderProxy& b = proxy_of(pair.m_pProxy1);
    if (!a.attached && !b.attached) continue;
    // The colliders of one object, or of one body, move together: they never meet.
    if (a.body == b.body || &a.collider->game_object() == &b.collider->game_object()) continue;
    PairVerdict& verdict = verdicts_[pair_key(a.id, b.id)];
    const bool a_first = a.id < b.id;
    const uint64_t first_moves = a_first ? a.moves : b.moves;
    const uint64_t second_moves = a_first ? b.moves : a.moves;
    // A new verdict never matches: every proxy was posed at least once when it was added.
    if (verdict.first_moves != first_moves || verdict.second_moves != second_moves)
      verdict = {first_moves, second_moves, touching(pair, a, b)};
    if (verdict.touching) found.push_back({a.collider, b.collider, a.id, b.id});
  }
  for (auto& proxy : proxies_)
    if (!proxy->trail.empty()) {
      add_swept_pairs(*proxy);
      proxy->trail.clear();
      proxy->swept = true;
    }
  return found;
}

void BulletWorld::add_swept_pairs(ColliderProxy& sphere) {
  const Vec3d end = sphere.shape.center();
  const double radius = sphere.shape.radius();
  Vec3d lo = end, hi = end;
  for (const Vec3d& p : sphere.trail) lo = glm::min(lo, p), hi = glm::max(hi, p);
  const Vec3d pad(radius + 2 * kSurfaceTolerance);
  BoxCandidates candidates;
  broadphase_.aabbTest(to_bullet(lo - pad), to_bullet(hi + pad), candidates);
  found_keys_.clear();
  for (const TouchingPair& pair : touching_)
    found_keys_.push_back(pair_key(pair.first_id, pair.second_id));
  for (ColliderProxy* other : candidates.found) {
    if (other == &sphere) continue;
    if (sphere.body == other->body ||
        &sphere.collider->game_object() == &other->collider->game_object())
      continue;
    const uint64_t key = pair_key(sphere.id, other->id);
    if (std::find(found_keys_.begin(), found_keys_.end(), key) != found_keys_.end()) continue;
    bool met = false;
    Vec3d from = sphere.trail.front();
    for (size_t i = 1; i <= sphere.trail.size() && !met; ++i) {
      const Vec3d to = i < sphere.trail.size() ? sphere.trail[i] : end;
      met = segment_clearance(other->shape, from, to) <= radius + kContactTolerance;
      from = to;
    }
    if (!met) continue;
    found_keys_.push_back(key);
    const bool sphere_first = sphere.id < other->id;
    touching_.push_back(sphere_first
                            ? TouchingPair{sphere.collider, other->collider, sphere.id, other->id}
                            : TouchingPair{other->collider, sphere.collider, other->id, sphere.id});
  }
}

bool BulletWorld::touching(btBroadphasePair& pair, const ColliderProxy& a, const ColliderProxy& b) {
  // Anything against a sphere is exact here; Bullet's GJK misses small touches by ~1e-3.
  if (a.shape.kind() == WorldShape::Kind::Sphere || b.shape.kind() == WorldShape::Kind::Sphere) {
    const bool a_is_sphere = a.shape.kind() == WorldShape::Kind::Sphere;
    const WorldShape& sphere = a_is_sphere ? a.shape : b.shape;
    const WorldShape& other = a_is_sphere ? b.shape : a.shape;
    return other.signed_distance(sphere.center()) <= sphere.radius() + kContactTolerance;
  }
  // Bounds that overlap often hold shapes far apart (a turned wall's box spans much of an arena).
  if (glm::distance(a.shape.center(), b.shape.center()) >
      a.shape.bounding_radius() + b.shape.bounding_radius() + kContactTolerance)
    return false;
  const btCollisionObject* first = a.object.get();
  const btCollisionObject* second = b.object.get();
  btCollisionObjectWrapper first_wrap(nullptr, first->getCollisionShape(), first,
                                      first->getWorldTransform(), -1, -1);
  btCollisionObjectWrapper second_wrap(nullptr, second->getCollisionShape(), second,
                                       second->getWorldTransform(), -1, -1);
  if (!pair.m_algorithm)
    pair.m_algorithm =
        dispatcher_.findAlgorithm(&first_wrap, &second_wrap, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  if (!pair.m_algorithm) return false;
  // Bullet keeps the points of earlier steps: start each step afresh.
  manifolds_.resize(0);
  pair.m_algorithm->getAllContactManifolds(manifolds_);
  for (int i = 0; i < manifolds_.size(); ++i) manifolds_[i]->clearManifold();
  btManifoldResult result(&first_wrap, &second_wrap);
  pair.m_algorithm->processCollision(&first_wrap, &second_wrap, world_.getDispatchInfo(), &result);
  manifolds_.resize(0);
  pair.m_algorithm->getAllContactManifolds(manifolds_);
  for (int i = 0; i < manifolds_.size(); ++i)
    for (int j = 0; j < manifolds_[i]->getNumContacts(); ++j)
      if (manifolds_[i]->getContactPoint(j).getDistance() <= kContactTolerance) return true;
  return false;
}

std::vector<const WorldShape*> BulletWorld::shapes_at(const Vec3d& point, LayerMask mask) {
  BoxCandidates candidates;
  const Vec3d pad(2 * kSurfaceTolerance);
  broadphase_.aabbTest(to_bullet(point - pad), to_bullet(point + pad), candidates);
  std::vector<const WorldShape*> shapes;
  for (const ColliderProxy* proxy : candidates.found)
    if (on_layers(*proxy, mask) && proxy->shape.signed_distance(point) <= kSurfaceTolerance)
      shapes.push_back(&proxy->shape);
  return shapes;
}

std::optional<RayHit> BulletWorld::raycast(const Vec3d& origin, const Vec3d& direction,
                                           double reach, LayerMask mask) {
  btVector3 inverse(0, 0, 0);
  unsigned signs[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    // As Bullet's own ray test sets it up: a huge inverse for a zero component.
    const bool flat = std::abs(direction[i]) < 1e-30;
    inverse[i] = flat ? btScalar(BT_LARGE_FLOAT) : btScalar(1 / direction[i]);
    signs[i] = inverse[i] < 0;
  }
  // A level holds a few dozen colliders, most of them off the cast's layers (the targets), so
  // the bounds of each collider on them are tested in turn: the test the broadphase's trees
  // make at a leaf, which a walk of the trees reaches only when the ray crosses its bounds (and
  // so its parents', which hold them). The colliders found are those the trees give, and the
  // choice among them does not hang on their order. The candidates are reused by every cast
  // of a thread, so casting allocates nothing once warmed up, and threads may cast at once.
  thread_local std::vector<RayCandidate> candidates;
  candidates.clear();
  const btVector3 from = to_bullet(origin);
  for (size_t i = 0; i < proxies_.size(); ++i) {
    if ((Layers::bit(objects_[i]->layer()) & mask) == 0) continue;
    const ColliderProxy& proxy = *proxies_[i];
    const btDbvtNode* leaf =
        static_cast<const btDbvtProxy*>(proxy.object->getBroadphaseHandle())->leaf;
    const btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
    btScalar nearest = 1;
    if (!btRayAabb2(from, inverse, signs, bounds, nearest, 0, btScalar(reach))) continue;
    if (auto entry = proxy.shape.ray_entry(origin, direction, reach))
      candidates.push_back({proxy.collider, proxy.id, &proxy.shape, *entry});
  }
  if (candidates.empty()) return std::nullopt;
  const RayChoice choice = choose_ray_hit(candidates, origin, direction,
                                          [&](const Vec3d& p) { return shapes_at(p, mask); });
  return RayHit{Vec3(choice.point), Vec3(glm::normalize(choice.normal)),
                float(glm::dot(choice.point - origin, direction)), choice.hit->collider};
}

}  // namespace engine
