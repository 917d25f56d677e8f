/*
 * Keeps position, rotation and scale relative to the parent and works out world values on demand
 * by walking up the parent chain, with nothing cached here. World setters convert back into the
 * parent's space before storing. A transform is listed either among its parent's children or among
 * the world's roots, and set_parent keeps the two in step.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/scene/world.h"

namespace engine {

Vec3 Transform::position() const {
  return parent_ ? parent_->transform_point(local_position_) : local_position_;
}

void Transform::set_position(const Vec3& p) {
  local_position_ = parent_ ? parent_->inverse_transform_point(p) : p;
  moved();
}

Quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_;
}

void Transform::set_rotation(const Quat& q) {
  // Normalizing keeps rounding errors from building up over repeated turns.
  local_rotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  moved();
}

// Multiplies scales per component and ignores rotations between the levels.
Vec3 Transform::lossy_scale() const {
  return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_;
}

Mat4 Transform::local_to_world() const {
  // Applies scale first, then rotation, then translation: with scale 2 and position x = 5, the
  // unrotated local point x = 1 lands at 7.
  Mat4 local = glm::translate(Mat4(1), local_position_) * glm::mat4_cast(local_rotation_) *
               glm::scale(Mat4(1), local_scale_);
  return parent_ ? parent_->local_to_world() * local : local;
}

Vec3 Transform::transform_point(const Vec3& local) const {
  return Vec3(local_to_world() * Vec4(local, 1));
}

Vec3 Transform::inverse_transform_point(const Vec3& world) const {
  return Vec3(glm::inverse(local_to_world()) * Vec4(world, 1));
}

void Transform::rotate(const Vec3& axis, float degrees) {
  // Multiplying on the right makes the axis a local one, turned along with the object.
  set_local_rotation(local_rotation_ * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
}

void Transform::look_at(const Vec3& world_point, const Vec3& world_up) {
  Vec3 direction = world_point - position();
  if (glm::length(direction) < 1e-6f) return;
  set_rotation(look_rotation(direction, world_up));
}

// Leaves the local values alone and does not add the object to the world's roots; set_parent does
// that.
void Transform::detach_from_parent() {
  if (!parent_) return;
  std::erase(parent_->children_, this);
  parent_ = nullptr;
  moved();
}

void Transform::set_parent(Transform* parent, bool keep_world) {
  // Refusing itself and its own descendants keeps the hierarchy free of cycles, on which the
  // parent walks would never end.
  if (parent == parent_ || parent == this || (parent && parent->is_child_of(*this))) return;
  // World values must be taken before parent_ changes, as they are computed through it.
  Vec3 world_position = position();
  Quat world_rotation = rotation();
  Vec3 world_scale = lossy_scale();
  World& world = owner_.world();
  if (!parent_) world.remove_root(owner_);
  detach_from_parent();
  parent_ = parent;
  if (parent_)
    parent_->children_.push_back(this);
  else
    world.add_root(owner_);
  if (keep_world) {
    set_position(world_position);
    set_rotation(world_rotation);
    Vec3 parent_scale = parent_ ? parent_->lossy_scale() : Vec3(1);
    // World scale 2 under a parent of scale 4 gives local scale 0.5. The lower bound avoids
    // dividing by zero.
    local_scale_ = world_scale / glm::max(parent_scale, Vec3(1e-9f));
  }
  moved();
  owner_.refresh_activation();
}

int Transform::sibling_index() const {
  if (!parent_) {
    const auto& roots = owner_.world().all_root_objects();
    auto it = std::find(roots.begin(), roots.end(), &owner_);
    return static_cast<int>(it - roots.begin());
  }
  const std::vector<Transform*>& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// Looks at direct children only; among equal names the first in child order wins.
Transform* Transform::find(std::string_view name) const {
  for (Transform* child : children_)
    if (child->owner_.name() == name) return child;
  return nullptr;
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::is_child_of(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

}  // namespace engine
