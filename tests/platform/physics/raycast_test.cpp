/*
 * Pins down what a raycast reports: whether it hits, how far away, at which point and with which
 * normal. Tables of rays first check one collider shape at a time through a shared loop, with
 * stress on starts inside a shape or exactly on its surface. Later tests change the world between
 * casts, by transform, size, layer or active state, and expect the next cast to see the change.
 * The last one captures the log to check that bad arguments are reported and leave the collider as
 * it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "physics_test_util.h"
#include "platform/core/log.h"

namespace {

using engine::LayerMask;
using engine::Layers;
using namespace physics_test;

// Passed as the maximum distance it means no bound. As a component of a direction it counts as bad
// input.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The direction need not have unit length, but the distance is always in world units along it. The
// normal is compared only for a hit, so a miss leaves it at its default.
struct RayCase {
  const char* name;
  Vec3 origin;
  Vec3 direction;
  std::optional<float> distance;  // nullopt: nothing is hit
  Vec3 normal{0};
};

// The cast uses all layers, so the layer of an object cannot hide it here. An ASSERT needs a
// function returning void and leaves only this function, so a failed hit-or-miss check skips the
// rest of the table while the calling test runs on.
void expect_cases(World& world, const std::vector<RayCase>& cases) {
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = world.physics().raycast(c.origin, c.direction, kInf, engine::kAllLayers);
    // This must come before the distance is read: once both sides agree, a hit guarantees that the
    // expected distance holds a value too.
    ASSERT_EQ(hit.has_value(), c.distance.has_value());
    if (!hit) continue;
    EXPECT_NEAR(hit->distance, *c.distance, 1e-6);
    // The direction is normalized first, since the distance is not a multiple of the given vector.
    // From (-3, 0, 0) along (2, 1, 0), a distance of sqrt(5) ends at (-1, 1, 0).
    const Vec3 expected_point = c.origin + glm::normalize(c.direction) * *c.distance;
    EXPECT_NEAR(glm::distance(hit->point, expected_point), 0, 1e-6);
    EXPECT_NEAR(glm::distance(hit->normal, c.normal), 0, 1e-6)
        << hit->normal.x << " " << hit->normal.y << " " << hit->normal.z;
  }
}

// A box of size 2 at the origin: its faces lie at -1 and 1 on every axis.
TEST(RaycastRules, Box) {
  World world;
  // The rule shared by the shapes: a ray that starts inside hits nothing, and one that starts on
  // the surface hits at distance 0 only if it heads inward. Going out or along the surface is a
  // miss, so a reflected ray can leave the wall it has just struck.
  make_box(world, "box", {0, 0, 0}, {2, 2, 2});
  const float s2 = std::sqrt(2.0f);
  // A start 5e-5 inside a face still counts as on it, while 0.01 inside counts as inside. In the
  // first case the reported point stays at the ray's origin, as moving it back to the face would
  // exceed the 1e-6 tolerance. Where faces are reached together, the x face supplies the normal:
  // from (-3, -3, 0) along (1, 1, 0) both are met at (-1, -1, 0), and (-1, 0, 0) is expected.
  expect_cases(
      world,
      {
          {"from outside, head on", {-3, 0, 0}, {1, 0, 0}, 2.0f, {-1, 0, 0}},
          {"from outside, at a slant", {-3, 0, 0}, {2, 1, 0}, std::sqrt(5.0f), {-1, 0, 0}},
          {"passing by", {-3, 1.01f, 0}, {1, 0, 0}, std::nullopt},
          {"skimming the top face meets the near edge", {-3, 1, 0}, {1, 0, 0}, 2.0f, {-1, 0, 0}},
          {"aimed at an edge from outside", {-3, -3, 0}, {1, 1, 0}, 2 * s2, {-1, 0, 0}},
          {"from inside", {0, 0, 0}, {1, 0, 0}, std::nullopt},
          {"from well inside, near a face, going in", {-0.99f, 0, 0}, {1, 0, 0}, std::nullopt},
          {"on a face, going in", {-1, 0, 0}, {1, 0, 0}, 0.0f, {-1, 0, 0}},
          {"on a face, going in at a slant", {-1, 0.3f, 0}, {1, 1, 0}, 0.0f, {-1, 0, 0}},
          {"on a face, going out", {-1, 0, 0}, {-1, 0, 0}, std::nullopt},
          {"on a face, going along it", {-1, 0.3f, 0}, {0, 1, 0}, std::nullopt},
          {"a rounding error inside a face, going in",
           {-1 + 5e-5f, 0, 0},
           {1, 0, 0},
           0.0f,
           {-1, 0, 0}},
          {"a rounding error inside a face, going out",
           {-1 + 5e-5f, 0, 0},
           {-1, 0, 0},
           std::nullopt},
          {"just outside a face", {-1.001f, 0, 0}, {1, 0, 0}, 0.001f, {-1, 0, 0}},
          {"on an edge, going in", {-1, -1, 0}, {1, 1, 0}, 0.0f, {-1, 0, 0}},
          {"on an edge, going out", {-1, -1, 0}, {-1, -1, 0}, std::nullopt},
          {"on an edge, leaving one face past the other", {-1, -1, 0}, {-1, 1, 0}, std::nullopt},
          {"on a corner, going in", {1, 1, 1}, {-1, -1, -1}, 0.0f, {1, 0, 0}},
          {"on a corner, going out", {1, 1, 1}, {1, 0.5f, 2}, std::nullopt},
      });
}

TEST(RaycastRules, Sphere) {
  World world;
  make_sphere(world, "ball", {0, 0, 0}, 1);
  // The off-centre ray runs at y = 0.6, where the unit sphere's surface is at x = -0.8. Starting
  // from x = -3 it travels 2.2, and the normal equals the hit point because the centre is the
  // origin.
  expect_cases(world, {
                          {"from outside, head on", {-3, 0, 0}, {1, 0, 0}, 2.0f, {-1, 0, 0}},
                          {"off centre", {-3, 0.6f, 0}, {1, 0, 0}, 2.2f, {-0.8f, 0.6f, 0}},
                          {"passing by", {-3, 1.01f, 0}, {1, 0, 0}, std::nullopt},
                          {"from inside", {0.5f, 0, 0}, {1, 0, 0}, std::nullopt},
                          {"on the surface, going in", {-1, 0, 0}, {1, 0, 0}, 0.0f, {-1, 0, 0}},
                          {"on the surface, going out", {-1, 0, 0}, {-1, 0, 0}, std::nullopt},
                          {"on the surface, tangent", {-1, 0, 0}, {0, 1, 0}, std::nullopt},
                      });
}

// Radius 1, height 2: the caps lie at y = -1 and 1.
TEST(RaycastRules, Cylinder) {
  World world;
  make_cylinder(world, "drum", {0, 0, 0}, 1, 2);
  // The ray at the rim reaches the side and the cap together: after one full step of (1, -0.5, 0)
  // it is at (-1, 1, 0), a distance of sqrt(1.25). The side's normal is expected there, not the
  // cap's.
  expect_cases(world,
               {
                   {"side, head on", {-3, 0, 0}, {1, 0, 0}, 2.0f, {-1, 0, 0}},
                   {"side, off centre", {-3, 0, 0.6f}, {1, 0, 0}, 2.2f, {-0.8f, 0, 0.6f}},
                   {"cap", {0.3f, 3, 0}, {0, -1, 0}, 2.0f, {0, 1, 0}},
                   {"passing the rim", {-3, 1.01f, 0}, {1, 0, 0}, std::nullopt},
                   {"aimed at the rim", {-2, 1.5f, 0}, {1, -0.5f, 0}, std::sqrt(1.25f), {-1, 0, 0}},
                   {"from inside", {0.2f, 0.5f, 0}, {1, 0, 0}, std::nullopt},
                   {"on the cap, going in", {0.5f, 1, 0}, {0, -1, 0}, 0.0f, {0, 1, 0}},
                   {"on the side, going out", {1, 0, 0}, {1, 0, 0}, std::nullopt},
                   {"on the side, tangent", {1, 0, 0}, {0, 0, 1}, std::nullopt},
               });
}

// Radius 0.5, 3 long along x: the core segment runs from x = -1 to 1.
TEST(RaycastRules, Capsule) {
  World world;
  GameObject& object = world.create_object("pill");
  auto& capsule = object.add_component<engine::CapsuleCollider>();
  capsule.set_radius(0.5f);
  // The height is the whole length including the round ends: 3 / 2 - 0.5 leaves the end centres at
  // 1 and -1. The end sphere ray at x = 1.3 is 0.3 off the centre, so it meets the surface at y =
  // 0.4 after 2.6, with normal (0.3, 0.4) / 0.5 = (0.6, 0.8).
  capsule.set_height(3);
  capsule.set_direction(engine::CapsuleCollider::Axis::X);
  expect_cases(world, {
                          {"tip", {-4, 0, 0}, {1, 0, 0}, 2.5f, {-1, 0, 0}},
                          {"side", {0, 3, 0}, {0, -1, 0}, 2.5f, {0, 1, 0}},
                          {"end sphere", {1.3f, 3, 0}, {0, -1, 0}, 2.6f, {0.6f, 0.8f, 0}},
                          {"past the tip", {1.6f, 3, 0}, {0, -1, 0}, std::nullopt},
                          {"from inside", {0.9f, 0, 0}, {0, 1, 0}, std::nullopt},
                          {"on the side, going in", {0, 0.5f, 0}, {0, -1, 0}, 0.0f, {0, 1, 0}},
                          {"on the side, going out", {0, 0.5f, 0}, {0, 1, 0}, std::nullopt},
                      });
}

// Pose, scale and centre come from the transform chain.
TEST(RaycastShapes, FollowRotationScaleAndCenter) {
  World world;
  GameObject& parent = world.create_object("parent");
  parent.transform().set_position({10, 0, 0});
  parent.transform().set_local_scale({2, 2, 2});
  GameObject& wall = world.create_object("wall", &parent.transform());
  // The turn is local to the parent, whose uniform scale of 2 keeps the box rectangular. It
  // carries the wall's z axis to the diagonal between x and z.
  wall.transform().set_local_euler_angles({0, 45, 0});
  auto& box = wall.add_component<engine::BoxCollider>();
  box.set_size({1, 1, 0.5f});     // world: 2 x 2 x 1
  box.set_center({0, 0, 0.25f});  // world: 0.5 along the turned forward

  // The front face lies 0.5 + 0.5 from the parent's origin along (sin 45, 0, cos 45).
  const Vec3 forward = glm::normalize(Vec3(1, 0, 1));
  // The ray starts 5 out along the turned forward and comes straight back, so a front face 1 from
  // the parent's origin is met after 4.
  auto hit = world.physics().raycast(Vec3(10, 0, 0) + forward * 5.0f, -forward);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4, 1e-5);
  EXPECT_NEAR(glm::distance(hit->normal, forward), 0, 1e-6);
  // The hit names the object that holds the collider, not the parent that moves it.
  EXPECT_EQ(&hit->object(), &wall);

  // Moving the parent moves the wall, seen by the very next cast.
  parent.transform().set_position({20, 0, 0});
  // The bound of 5 ends this cast at the parent's old position. A stale pose would still give a
  // hit at 4, so the miss proves that the wall has left.
  EXPECT_FALSE(world.physics().raycast(Vec3(10, 0, 0) + forward * 5.0f, -forward, 5));
  hit = world.physics().raycast(Vec3(20, 0, 0) + forward * 5.0f, -forward);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4, 1e-5);

  // So does a new size.
  box.set_size({1, 1, 1.5f});  // front face now 0.25 + 0.75 = 1.0 local, 2 world
  // The front face is now 2 from the parent's origin, so the same ray is 5 - 2 = 3 long.
  hit = world.physics().raycast(Vec3(20, 0, 0) + forward * 5.0f, -forward);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 3, 1e-5);
}

TEST(RaycastShapes, MaxDistanceBoundsTheHit) {
  World world;
  make_box(world, "box", {0, 0, 0}, {2, 2, 2});
  // The near face is exactly 2 away. The bound is inclusive: 1.999 falls short, while 2.0 still
  // hits.
  EXPECT_FALSE(world.physics().raycast({-3, 0, 0}, {1, 0, 0}, 1.999f));
  EXPECT_TRUE(world.physics().raycast({-3, 0, 0}, {1, 0, 0}, 2.0f));
  EXPECT_TRUE(world.physics().raycast({-3, 0, 0}, {1, 0, 0}, kInf));
  // Unbounded means far beyond any arena.
  make_box(world, "far", {5000, 0, 0}, {2, 2, 2});
  // The ray starts on the first box's right face heading out, so that box is not hit. The far
  // box's near face is at 4999, which gives 4998. The tolerance is wider here because neighbouring
  // floats of this size are about 0.0005 apart.
  auto hit = world.physics().raycast({1, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object().name(), "far");
  EXPECT_NEAR(hit->distance, 4998, 1e-3);
}

// The nearest collider on the mask's layers is hit; other layers are not there.
TEST(RaycastLayers, MaskSelectsLayers) {
  // The three boxes stand in one line along the ray, so the mask alone decides which is nearest.
  // Layer 31 covers the highest bit of a 32-bit mask.
  World world;
  make_box(world, "near", {2, 0, 0}, {1, 1, 1}, 0, 8);
  make_box(world, "middle", {4, 0, 0}, {1, 1, 1}, 0, 9);
  make_box(world, "far", {6, 0, 0}, {1, 1, 1}, 0, 31);
  struct Case {
    LayerMask mask;
    const char* expected;  // nullptr: nothing
  };
  // Bit 0 is a valid layer with no box on it, and an empty mask selects no layer. Both must miss
  // although the boxes are in the way.
  const Case cases[] = {
      {engine::kAllLayers, "near"}, {Layers::bit(9) | Layers::bit(31), "middle"},
      {Layers::bit(31), "far"},     {~(Layers::bit(8) | Layers::bit(9)), "far"},
      {Layers::bit(0), nullptr},    {0, nullptr},
  };
  for (const Case& c : cases) {
    auto hit = world.physics().raycast({0, 0, 0}, {1, 0, 0}, kInf, c.mask);
    SCOPED_TRACE(c.mask);
    if (!c.expected) {
      EXPECT_FALSE(hit);
    } else {
      ASSERT_TRUE(hit);
      EXPECT_EQ(hit->object().name(), c.expected);
    }
  }
  // The layer is read at each cast.
  world.find("near")->set_layer(9);
  // Two boxes are on layer 9 now, and the nearer one must win. A layer remembered from creation
  // would still give "middle".
  auto hit = world.physics().raycast({0, 0, 0}, {1, 0, 0}, kInf, Layers::bit(9));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object().name(), "near");
}

TEST(RaycastLifecycle, OnlyLiveCollidersAreHit) {
  World world;
  GameObject& box = make_box(world, "box", {2, 0, 0}, {1, 1, 1});
  // Casts afresh at each call, so every check below sees the state left by the line before it.
  auto cast = [&] { return world.physics().raycast({0, 0, 0}, {1, 0, 0}).has_value(); };
  EXPECT_TRUE(cast());
  box.set_active(false);
  EXPECT_FALSE(cast());
  box.set_active(true);
  EXPECT_TRUE(cast());
  // Switching off the collider alone hides it just as deactivating its object does, and either can
  // be undone.
  box.get_component<engine::BoxCollider>()->set_enabled(false);
  EXPECT_FALSE(cast());
  box.get_component<engine::BoxCollider>()->set_enabled(true);
  EXPECT_TRUE(cast());
  EXPECT_EQ(world.physics().collider_count(), 1);
  // Removes the component but not the object that held it. The count drops to 0, so the collider
  // is gone from the physics world and not merely skipped by casts.
  world.remove(*box.get_component<engine::BoxCollider>());
  EXPECT_FALSE(cast());
  EXPECT_EQ(world.physics().collider_count(), 0);
}

TEST(RaycastInput, BadInputIsAnErrorAndHitsNothing) {
  // Capturing starts before the bad calls so that their errors can be counted.
  engine::Log::capture();
  World world;
  make_box(world, "box", {2, 0, 0}, {1, 1, 1});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Four kinds of bad input, one per call: a zero direction, a NaN origin, an infinite direction
  // and a NaN bound. Each would hit nothing and log one error, which makes the 4 counted below.
  EXPECT_FALSE(world.physics().raycast({0, 0, 0}, {0, 0, 0}));
  EXPECT_FALSE(world.physics().raycast({nan, 0, 0}, {1, 0, 0}));
  EXPECT_FALSE(world.physics().raycast({0, 0, 0}, {1, kInf, 0}));
  EXPECT_FALSE(world.physics().raycast({0, 0, 0}, {1, 0, 0}, nan));
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, "Physics::raycast"), 4);
  EXPECT_FALSE(world.physics().raycast({0, 0, 0}, {1, 0, 0}, -1));  // nothing that far back
  // A direction of any length is a direction.
  auto hit = world.physics().raycast({0, 0, 0}, {1e-3f, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 1.5, 1e-6);

  // Sizes that are not sizes are refused and the old ones kept.
  auto& collider = *world.find("box")->get_component<engine::BoxCollider>();
  // One negative component is enough to refuse the whole size, and one NaN the whole centre. Each
  // refusal logs an error with the object's name in quotes, hence the 2 counted below.
  collider.set_size({1, -2, 1});
  collider.set_center({nan, 0, 0});
  EXPECT_EQ(collider.size(), Vec3(1, 1, 1));
  EXPECT_EQ(collider.center(), Vec3(0, 0, 0));
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, "\"box\""), 2);
  engine::Log::stop_capture();
}

}  // namespace
