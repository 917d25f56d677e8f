#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class GameObject;

// Position, rotation and scale of a scene object within its parent, and its place in the
// hierarchy. World values are worked out from the parent chain on each read.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& game_object() const { return owner_; }

  // Local values, relative to the parent.
  const Vec3& local_position() const { return local_position_; }
  void set_local_position(const Vec3& p) {
    local_position_ = p;
    moved();
  }
  const Quat& local_rotation() const { return local_rotation_; }
  void set_local_rotation(const Quat& q) {
    local_rotation_ = glm::normalize(q);
    moved();
  }
  Vec3 local_euler_angles() const { return euler_from_quat(local_rotation_); }
  void set_local_euler_angles(const Vec3& degrees) { set_local_rotation(quat_from_euler(degrees)); }
  const Vec3& local_scale() const { return local_scale_; }
  void set_local_scale(const Vec3& s) {
    local_scale_ = s;
    moved();
  }

  // Grows with every change of any transform's local pose or parent, in every world. Whatever
  // was worked out from world poses at one count still holds while the count stays the same;
  // a change elsewhere only costs a needless re-check.
  static uint64_t pose_changes() { return pose_changes_.load(std::memory_order_relaxed); }
  // The newest change along the chain up to the root: it moves whenever this object's world
  // pose may have (each change takes a fresh, larger count), so an unchanged stamp means an
  // unchanged world pose without working it out.
  uint64_t world_stamp() const {
    uint64_t stamp = stamp_;
    for (const Transform* t = parent_; t; t = t->parent_) stamp = std::max(stamp, t->stamp_);
    return stamp;
  }

  // World values.
  Vec3 position() const;
  void set_position(const Vec3& p);
  Quat rotation() const;
  void set_rotation(const Quat& q);
  Vec3 euler_angles() const { return euler_from_quat(rotation()); }
  void set_euler_angles(const Vec3& degrees) { set_rotation(quat_from_euler(degrees)); }
  Vec3 lossy_scale() const;
  Mat4 local_to_world() const;
  Vec3 transform_point(const Vec3& local) const;
  Vec3 inverse_transform_point(const Vec3& world) const;

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  // Turns about the object's own axes by Euler angles (z, then x, then y).
  void rotate(const Vec3& degrees) {
    set_local_rotation(local_rotation_ * quat_from_euler(degrees));
  }
  // Turns about one of the object's own axes.
  void rotate(const Vec3& axis, float degrees);
  void translate(const Vec3& world_delta) { set_position(position() + world_delta); }
  // Points forward at a world point, keeping up as close to world_up as it can.
  void look_at(const Vec3& world_point, const Vec3& world_up = kUp);

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Moves under a new parent (nullptr: top level). With keep_world, the world pose stays.
  void set_parent(Transform* parent, bool keep_world = true);
  int child_count() const { return static_cast<int>(children_.size()); }
  Transform& child(int index) const { return *children_.at(index); }
  const std::vector<Transform*>& children() const { return children_; }
  int sibling_index() const;
  // The first direct child with this name, or nullptr.
  Transform* find(std::string_view name) const;
  bool is_child_of(const Transform& ancestor) const;

 private:
  friend class World;
  void detach_from_parent();
  void moved() { stamp_ = pose_changes_.fetch_add(1, std::memory_order_relaxed) + 1; }

  static inline std::atomic<uint64_t> pose_changes_{0};

  GameObject& owner_;
  Vec3 local_position_{0, 0, 0};
  Quat local_rotation_{1, 0, 0, 0};
  Vec3 local_scale_{1, 1, 1};
  Transform* parent_ = nullptr;
  uint64_t stamp_ = 0;
  std::vector<Transform*> children_;
};

}  // namespace engine
