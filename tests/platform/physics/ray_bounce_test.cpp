#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "physics_test_util.h"

// A ray reflected at each hit point and cast again from there must stay inside a closed arena
// for ever: it never escapes through a wall or a corner and never sticks at a point.
namespace {

using engine::LayerMask;
using engine::Layers;
using namespace physics_test;

constexpr float kTolerance = 1e-4f;
constexpr int kBounces = 1000;
constexpr int kTargetLayer = 9;  // in the arena, off the mask
const LayerMask kMask = ~Layers::bit(kTargetLayer);

// How far a point lies outside the free space of an arena (<= 0 inside).
using Outside = std::function<float(const Vec3&)>;

// Bounces a ray and checks every leg; returns the first fault found, or "".
std::string bounce(World& world, Vec3 origin, Vec3 direction, const Outside& outside,
                   int bounces = kBounces) {
  direction = glm::normalize(direction);
  int zero_run = 0;
  for (int i = 0; i < bounces; ++i) {
    const std::string where = " at bounce " + std::to_string(i);
    auto hit =
        world.physics().raycast(origin, direction, std::numeric_limits<float>::infinity(), kMask);
    if (!hit) return "escaped" + where;
    for (int s = 1; s <= 16; ++s)
      if (outside(origin + (hit->point - origin) * (s / 16.0f)) > kTolerance)
        return "left the free space" + where;
    if (std::abs(glm::length(hit->normal) - 1) > 1e-5f) return "normal not unit" + where;
    if (glm::dot(hit->normal, direction) >= 0) return "normal not against the ray" + where;
    zero_run = hit->distance < 1e-6f ? zero_run + 1 : 0;
    if (zero_run > 2) return "stuck" + where;
    origin = hit->point;
    direction = glm::normalize(reflect(direction, hit->normal));
  }
  return "";
}

float box_outside(const Vec3& p, const Vec3& center, const Vec3& half) {
  const Vec3 q = glm::abs(p - center) - half;
  return glm::length(glm::max(q, Vec3(0))) + std::min(std::max({q.x, q.y, q.z}), 0.0f);
}

// Free space of a square arena: |x|, |z| <= 5.
float square_outside(const Vec3& p) {
  return std::max(std::abs(p.x), std::abs(p.z)) - 5;
}

// Targets that the rays must not see: on a layer left out of the mask.
void add_targets(World& world) {
  for (int i = 0; i < 60; ++i) {
    const Vec3 at(-4.5f + (i % 10), 0, -4 + 1.5f * (i / 10));
    if (i % 2)
      make_box(world, "target", at, {0.1f, 0.1f, 0.1f}, 0, kTargetLayer);
    else
      make_cylinder(world, "target", at, 0.05f, 0.1f, kTargetLayer);
  }
}

// Walls overlapping at the corners.
void square_arena(World& world) {
  make_box(world, "right", {5.5f, 0, 0}, {1, 2, 12});
  make_box(world, "left", {-5.5f, 0, 0}, {1, 2, 12});
  make_box(world, "top", {0, 0, 5.5f}, {12, 2, 1});
  make_box(world, "bottom", {0, 0, -5.5f}, {12, 2, 1});
}

// Top and bottom end against the inner faces of the side walls.
void abutting_arena(World& world) {
  make_box(world, "right", {5.5f, 0, 0}, {1, 2, 12});
  make_box(world, "left", {-5.5f, 0, 0}, {1, 2, 12});
  make_box(world, "top", {0, 0, 5.5f}, {10, 2, 1});
  make_box(world, "bottom", {0, 0, -5.5f}, {10, 2, 1});
}

std::vector<Vec3> square_corners() {
  return {{5, 0, 5}, {-5, 0, 5}, {-5, 0, -5}, {5, 0, -5}};
}

struct Shot {
  Vec3 origin;
  Vec3 direction;
};

// Shots from scattered points in all directions of the plane, and shots at the given corners.
std::vector<Shot> shots(const std::vector<Vec3>& corners, float spread, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(-1, 1);
  std::vector<Shot> result;
  for (int i = 0; i < 12; ++i) {
    const float angle = unit(random) * 3.14159265f;
    result.push_back(
        {{unit(random) * spread, 0, unit(random) * spread}, {std::cos(angle), 0, std::sin(angle)}});
  }
  for (const Vec3& from : {Vec3(0, 0, 0), Vec3(1, 0, 2), Vec3(-2.5f, 0, 0.5f)})
    for (const Vec3& corner : corners) result.push_back({from, corner - from});
  return result;
}

void expect_contained(World& world, const std::vector<Shot>& all, const Outside& outside) {
  for (const Shot& shot : all) {
    SCOPED_TRACE(testing::Message() << "from " << shot.origin.x << "," << shot.origin.z << " along "
                                    << shot.direction.x << "," << shot.direction.z);
    EXPECT_EQ(bounce(world, shot.origin, shot.direction, outside), "");
  }
}

TEST(RayBounce, SquareArenaWithOverlappingWalls) {
  World world;
  square_arena(world);
  add_targets(world);
  expect_contained(world, shots(square_corners(), 4.5f, 1), square_outside);
}

TEST(RayBounce, SquareArenaWithAbuttingWalls) {
  World world;
  abutting_arena(world);
  expect_contained(world, shots(square_corners(), 4.5f, 2), square_outside);
}

// The diagonal of a square arena runs from corner to corner: every hit is a corner.
TEST(RayBounce, CornerToCorner) {
  for (bool abutting : {false, true}) {
    World world;
    abutting ? abutting_arena(world) : square_arena(world);
    auto first = world.physics().raycast({0, 0, 0}, {1, 0, 1});
    ASSERT_TRUE(first);
    EXPECT_NEAR(glm::distance(first->point, Vec3(5, 0, 5)), 0, 1e-5);
    // A corner sends the ray straight back.
    EXPECT_NEAR(glm::distance(reflect(glm::normalize(Vec3(1, 0, 1)), first->normal),
                              glm::normalize(Vec3(-1, 0, -1))),
                0, 1e-6);
    EXPECT_EQ(bounce(world, {0, 0, 0}, {1, 0, 1}, square_outside), "");
  }
}

// Eight walls turned in steps of 45 degrees, overlapping at their ends; the free space is a
// regular octagon of apothem 5.
TEST(RayBounce, OctagonOfRotatedWalls) {
  World world;
  const float apothem = 5;
  const float step = glm::radians(45.0f);
  const float half_side = std::tan(step / 2);
  std::vector<Vec3> normals, vertices;
  for (int k = 0; k < 8; ++k) {
    const Vec3 n(std::sin(k * step), 0, std::cos(k * step));
    normals.push_back(n);
    make_box(world, "wall", n * (apothem + 0.5f), {2 * (apothem + 1) * half_side + 0.2f, 2, 1},
             45.0f * k);
    const float v = k * step + step / 2;
    vertices.push_back(Vec3(std::sin(v), 0, std::cos(v)) * (apothem / std::cos(step / 2)));
  }
  add_targets(world);
  auto outside = [&](const Vec3& p) {
    float worst = -1e9f;
    for (const Vec3& n : normals) worst = std::max(worst, glm::dot(p, n) - apothem);
    return worst;
  };
  expect_contained(world, shots(vertices, 3.0f, 3), outside);
}

// A closed box in three dimensions, shot in all directions and at its eight corners.
TEST(RayBounce, ClosedBoxInSpace) {
  World world;
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      Vec3 position(0), size(12);
      position[axis] = 5.5f * side;
      size[axis] = 1;
      make_box(world, "wall", position, size);
    }
  auto outside = [](const Vec3& p) {
    return std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}) - 5;
  };
  std::mt19937 random(4);
  std::uniform_real_distribution<float> unit(-1, 1);
  for (int i = 0; i < 12; ++i) {
    const Vec3 origin(unit(random) * 4, unit(random) * 4, unit(random) * 4);
    Vec3 direction(unit(random), unit(random), unit(random));
    EXPECT_EQ(bounce(world, origin, direction, outside), "") << "random shot " << i;
  }
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 at(corner & 1 ? 5 : -5, corner & 2 ? 5 : -5, corner & 4 ? 5 : -5);
    for (const Vec3& from : {Vec3(0), Vec3(1, -2, 0.5f)})
      EXPECT_EQ(bounce(world, from, at - from, outside), "") << "corner " << corner;
  }
}

// Obstacles of every shape inside the arena, on the mask: the ray must go round them too,
// including shots at the corners of a turned box.
TEST(RayBounce, ArenaWithObstaclesOfEveryShape) {
  World world;
  square_arena(world);
  add_targets(world);
  make_box(world, "turned box", {-2, 0, 2}, {1.2f, 2, 1.2f}, 45);
  make_box(world, "box", {2.5f, 0, -2.5f}, {1, 2, 0.6f});
  make_cylinder(world, "drum", {2, 0, 2}, 0.7f, 2);
  make_sphere(world, "ball", {-2, 0, -2}, 0.6f);
  GameObject& pill = world.create_object("pill");
  pill.transform().set_position({0, 0, -4});
  auto& capsule = pill.add_component<engine::CapsuleCollider>();
  capsule.set_radius(0.4f);
  capsule.set_height(3);
  capsule.set_direction(engine::CapsuleCollider::Axis::X);

  const float diagonal = 0.6f * std::sqrt(2.0f);
  auto outside = [&](const Vec3& p) {
    float free = -square_outside(p);
    // The turned box in its own frame (turned back by 45 degrees).
    const Vec3 q = p - Vec3(-2, 0, 2);
    const float c = std::cos(glm::radians(45.0f));
    const Vec3 local(c * q.x - c * q.z, q.y, c * q.x + c * q.z);
    free = std::min(free, box_outside(local, Vec3(0), {0.6f, 1, 0.6f}));
    free = std::min(free, box_outside(p, {2.5f, 0, -2.5f}, {0.5f, 1, 0.3f}));
    free = std::min(free, glm::length(Vec3(p.x - 2, 0, p.z - 2)) - 0.7f);
    free = std::min(free, glm::distance(p, Vec3(-2, 0, -2)) - 0.6f);
    free = std::min(free, glm::distance(p, Vec3(std::clamp(p.x, -1.1f, 1.1f), 0, -4)) - 0.4f);
    return -free;
  };
  std::vector<Vec3> corners = square_corners();
  for (const Vec3& offset :
       {Vec3(diagonal, 0, 0), Vec3(-diagonal, 0, 0), Vec3(0, 0, diagonal), Vec3(0, 0, -diagonal)})
    corners.push_back(Vec3(-2, 0, 2) + offset);
  for (const Vec3& corner : {Vec3(2, 0, -2.2f), Vec3(3, 0, -2.2f), Vec3(2, 0, -2.8f)})
    corners.push_back(corner);
  auto all = shots(corners, 0, 5);
  std::erase_if(all, [&](const Shot& s) { return outside(s.origin) > -0.05f; });
  for (const Vec3& from : {Vec3(0, 0, 0), Vec3(0.5f, 0, 3.5f), Vec3(-4, 0, 0)})
    for (int i = 0; i < 8; ++i) {
      const float angle = glm::radians(13.0f + 45.0f * i);
      all.push_back({from, {std::cos(angle), 0, std::sin(angle)}});
    }
  expect_contained(world, all, outside);
}

}  // namespace
