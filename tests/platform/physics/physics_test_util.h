/*
 * Builds posed, layered objects that each carry one collider, and mirrors directions for tests
 * that follow a ray from wall to wall. The builders create the object in the caller's world and
 * return a reference to it, so a test can go on to move, disable or re-layer it.
 */
#pragma once

#include <string>

#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/cylinder_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/world.h"

namespace physics_test {

using engine::GameObject;
using engine::Vec3;
using engine::World;

// The yaw turns the box about the vertical y axis only. Size is the full extent, so a size of 2 at
// the origin puts faces at -1 and 1.
inline GameObject& make_box(World& world, const std::string& name, const Vec3& position,
                            const Vec3& size, float yaw_degrees = 0, int layer = 0) {
  GameObject& object = world.create_object(name);
  object.transform().set_position(position);
  object.transform().set_euler_angles({0, yaw_degrees, 0});
  object.set_layer(layer);
  object.add_component<engine::BoxCollider>().set_size(size);
  return object;
}

inline GameObject& make_sphere(World& world, const std::string& name, const Vec3& position,
                               float radius, int layer = 0) {
  GameObject& object = world.create_object(name);
  object.transform().set_position(position);
  object.set_layer(layer);
  object.add_component<engine::SphereCollider>().set_radius(radius);
  return object;
}

inline GameObject& make_cylinder(World& world, const std::string& name, const Vec3& position,
                                 float radius, float height, int layer = 0) {
  GameObject& object = world.create_object(name);
  object.transform().set_position(position);
  object.set_layer(layer);
  auto& cylinder = object.add_component<engine::CylinderCollider>();
  cylinder.set_radius(radius);
  cylinder.set_height(height);
  return object;
}

// The normal must have unit length, or the result is scaled wrongly. With d = (1, 0, 0) and n =
// (-1, 0, 0) the dot product is -1, which gives (-1, 0, 0).
inline Vec3 reflect(const Vec3& d, const Vec3& n) {
  return d - 2 * glm::dot(d, n) * n;
}

}  // namespace physics_test
