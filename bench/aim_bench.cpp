// The aim's path step: the ray casts that rebuild the predicted path every frame of aiming,
// in an arena of 12 walls (some at an angle) and 60 targets that the path's mask leaves out.
// Reports the time of a step and the heap allocations a step makes once warmed up (expected:
// none), counted by the replaced global operator new below.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "game/ball_movement.h"
#include "game/color_object.h"
#include "game/color_object_parent.h"
#include "game/path_ray_casting.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/world.h"
#include "support/allocation_counter.h"

namespace {

using engine::Vec3;

constexpr int kTargetLayer = 8;

class AimArena {
 public:
  AimArena() {
    engine::Log::capture();
    Wall("Start Zone", "Start", {0, 0.05f, -0.6f}, {1.0f, 0.1f, 0.2f});
    Wall("Top", "Blocks", {0, 0.05f, 4.05f}, {3.2f, 0.3f, 0.1f});
    Wall("Left", "Blocks", {-1.55f, 0.05f, 1.6f}, {0.1f, 0.3f, 5});
    Wall("Right", "Blocks", {1.55f, 0.05f, 1.6f}, {0.1f, 0.3f, 5});
    Wall("Back Left", "Blocks", {-1.0f, 0.05f, -0.75f}, {1.0f, 0.3f, 0.1f});
    Wall("Back Right", "Blocks", {1.0f, 0.05f, -0.75f}, {1.0f, 0.3f, 0.1f});
    const struct {
      Vec3 at;
      float yaw;
    } deflectors[] = {{{-0.8f, 0.05f, 1.2f}, 30}, {{0.8f, 0.05f, 1.4f}, -35},
                      {{0, 0.05f, 2.6f}, 45},     {{-0.9f, 0.05f, 3.2f}, -20},
                      {{0.9f, 0.05f, 3.0f}, 15},  {{0.3f, 0.05f, 0.9f}, 60}};
    for (const auto& d : deflectors) Wall("Deflector", "Blocks", d.at, {0.5f, 0.3f, 0.08f}, d.yaw);

    engine::GameObject& container = world.create_object("Targets");
    container.add_component<ColorObjectParent>();
    for (int row = 0; row < 10; ++row)
      for (int column = 0; column < 6; ++column) {
        engine::GameObject& target = world.create_object("Target", &container.transform());
        target.set_layer(kTargetLayer);
        target.transform().set_position({-1.2f + 0.48f * static_cast<float>(column), 0.05f,
                                         0.2f + 0.4f * static_cast<float>(row)});
        target.add_component<engine::SphereCollider>().set_radius(0.08f);
        target.add_component<engine::RigidBody>();
        target.add_component<ColorObject>();
      }

    engine::GameObject& ball = world.create_object("Ball");
    ball.set_tag("Ball");
    ball.set_layer(engine::Layers::kIgnoreRaycast);
    ball.transform().set_position(ColorObjectParent::BallHome);
    world.create_object("Ray Origin", &ball.transform());
    ball.add_component<engine::SphereCollider>().set_radius(0.05f);
    ball.add_component<engine::RigidBody>();
    movement = &ball.add_component<BallMovement>();
    path = &ball.add_component<PathRayCasting>();
    path->maxPoints = 20;
    path->layerMask =
        ~(engine::Layers::bit(engine::Layers::kIgnoreRaycast) | engine::Layers::bit(kTargetLayer));
    path->lineColors = {{1, 1, 1, 1}};
    world.step(1.0f / 60);
    movement->showPath = true;
  }
  ~AimArena() { engine::Log::stop_capture(); }

  void Heading(float degrees) { movement->transform().set_euler_angles({0, degrees, 0}); }

  engine::World world;
  BallMovement* movement = nullptr;
  PathRayCasting* path = nullptr;

 private:
  void Wall(const std::string& name, const std::string& tag, Vec3 at, Vec3 size, float yaw = 0) {
    engine::GameObject& wall = world.create_object(name);
    wall.set_tag(tag);
    wall.transform().set_position(at);
    wall.transform().set_euler_angles({0, yaw, 0});
    wall.add_component<engine::BoxCollider>().set_size(size);
  }
};

// Headings across the aim's whole range, one per step.
float HeadingOf(long step) {
  return -60.0f + static_cast<float>(step % 97) * (120.0f / 96);
}

// The casts of the latest step again, straight through the engine: the allocations the engine's
// ray cast makes on its own, so that what is left is the step's own share.
long EngineCastAllocations(AimArena& arena) {
  const long before = bench_support::allocation_count();
  for (const auto& ray : arena.path->DebugRays())
    benchmark::DoNotOptimize(arena.world.physics().raycast(
        ray.origin, ray.direction, std::numeric_limits<float>::infinity(), arena.path->layerMask));
  return bench_support::allocation_count() - before;
}

void BM_PathStep(benchmark::State& state) {
  AimArena arena;
  for (long i = 0; i < 200; ++i) {  // warm-up: every heading once, the list at full size
    arena.Heading(HeadingOf(i));
    arena.path->on_update();
  }
  long step = 0, points = 0, casts = 0, allocations = 0, engineAllocations = 0;
  for (auto _ : state) {
    arena.Heading(HeadingOf(step++));
    const long before = bench_support::allocation_count();
    arena.path->on_update();
    allocations += bench_support::allocation_count() - before;

    state.PauseTiming();
    points += static_cast<long>(arena.path->linePositions->size());
    casts += static_cast<long>(arena.path->DebugRays().size());
    engineAllocations += EngineCastAllocations(arena);
    state.ResumeTiming();
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
  state.counters["own_allocs_per_step"] =
      static_cast<double>(allocations - engineAllocations) / steps;
  state.counters["points_per_path"] = static_cast<double>(points) / steps;
  state.counters["casts_per_step"] = static_cast<double>(casts) / steps;
}
BENCHMARK(BM_PathStep);

}  // namespace
