#pragma once

#include <memory>
#include <optional>

#include "platform/core/layers.h"
#include "platform/core/math.h"

namespace engine {

class World;
class GameObject;
class Collider;

struct RayHit {
  Vec3 point;
  Vec3 normal;  // unit length
  float distance;
  Collider* collider;
  GameObject& object() const;
};

// The collision world of a World (collision only: nothing is pushed or falls).
class Physics {
 public:
  explicit Physics(World& world);
  ~Physics();

  // One fixed step: colliders follow their objects, contacts are worked out and delivered.
  void fixed_step(float dt);

  // A ray with no distance limit when max_distance is infinite.
  std::optional<RayHit> raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                                LayerMask mask);

 private:
  World& world_;
};

}  // namespace engine
