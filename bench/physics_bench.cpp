#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/cylinder_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/world.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using engine::World;

constexpr int kTargetLayer = 9;
constexpr int kBallLayer = 8;
constexpr float kRadius = 5;  // apothem of the arena

// A level's worth: 12 walls round the arena, 60 small targets on rigid bodies (boxes and
// cylinders, on their own layer) and the ball.
struct Level {
  World world;
  GameObject* ball = nullptr;

  Level() {
    const float step = glm::radians(30.0f);
    for (int k = 0; k < 12; ++k) {
      GameObject& wall = world.create_object("wall");
      const Vec3 n(std::sin(k * step), 0, std::cos(k * step));
      wall.transform().set_position(n * (kRadius + 0.5f));
      wall.transform().set_euler_angles({0, 30.0f * k, 0});
      wall.add_component<engine::BoxCollider>().set_size(
          {2 * (kRadius + 1) * std::tan(step / 2) + 0.2f, 1, 1});
    }
    for (int i = 0; i < 60; ++i) {
      GameObject& target = world.create_object("target");
      target.set_layer(kTargetLayer);
      target.transform().set_position({-3.6f + 0.8f * (i % 10), 0, -2.5f + 0.8f * (i / 10)});
      if (i % 2) {
        target.add_component<engine::BoxCollider>().set_size({0.1f, 0.1f, 0.1f});
      } else {
        auto& drum = target.add_component<engine::CylinderCollider>();
        drum.set_radius(0.05f);
        drum.set_height(0.1f);
      }
      target.add_component<engine::RigidBody>();
    }
    ball = &world.create_object("ball");
    ball->set_layer(kBallLayer);
    ball->add_component<engine::SphereCollider>().set_radius(0.05f);
    ball->add_component<engine::RigidBody>();
    world.physics().fixed_step(0.02f);
  }
};

const engine::LayerMask kWallsOnly =
    ~(engine::Layers::bit(kTargetLayer) | engine::Layers::bit(kBallLayer));

std::vector<Vec3> directions(int count) {
  std::vector<Vec3> result;
  for (int i = 0; i < count; ++i) {
    const float angle = 6.2831853f * (i + 0.37f) / count;
    result.push_back({std::cos(angle), 0, std::sin(angle)});
  }
  return result;
}

// Single casts from inside the arena against the walls, the targets masked out.
void BM_RaycastWalls(benchmark::State& state) {
  Level level;
  const auto all = directions(256);
  size_t i = 0;
  for (auto _ : state) {
    auto hit = level.world.physics().raycast({0.3f, 0, -0.2f}, all[i++ % all.size()],
                                             std::numeric_limits<float>::infinity(), kWallsOnly);
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastWalls);

// The path prediction's pattern: each cast starts at the last hit, reflected.
void BM_RaycastBouncing(benchmark::State& state) {
  Level level;
  Vec3 origin(0.3f, 0, -0.2f), direction = glm::normalize(Vec3(0.3f, 0, 1));
  for (auto _ : state) {
    auto hit = level.world.physics().raycast(origin, direction,
                                             std::numeric_limits<float>::infinity(), kWallsOnly);
    origin = hit->point;
    direction = glm::normalize(direction - 2 * glm::dot(direction, hit->normal) * hit->normal);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastBouncing);

// For comparison: the targets on the mask too.
void BM_RaycastEverything(benchmark::State& state) {
  Level level;
  const auto all = directions(256);
  size_t i = 0;
  for (auto _ : state) {
    auto hit = level.world.physics().raycast({0.3f, 0, -0.2f}, all[i++ % all.size()]);
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastEverything);

// One fixed step of the level, the ball flying across the targets at 5 units per second.
void BM_FixedStep(benchmark::State& state) {
  Level level;
  state.counters["colliders"] = level.world.physics().collider_count();
  int step = 0;
  for (auto _ : state) {
    const float x = -4 + std::fmod(step++ * 0.1f, 8.0f);
    level.ball->transform().set_position({x, 0, -2.5f + 0.8f * ((step / 80) % 6)});
    level.world.physics().fixed_step(0.02f);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FixedStep);

// A fixed step with nothing moved: the cost of keeping in step with the transforms.
void BM_FixedStepAtRest(benchmark::State& state) {
  Level level;
  for (auto _ : state) level.world.physics().fixed_step(0.02f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FixedStepAtRest);

}  // namespace
