// How a level frame's cost grows with its targets: a square arena with N box targets in a grid
// on the floor, played by the real level scene (ball, HUD, container), aiming and at rest.
// The frame should cost about the same per target at 60 and at 1,000.

#include <benchmark/benchmark.h>

#include <cmath>

#include "app/level/game_scenes.h"
#include "app/level/level_data.h"
#include "app/level/level_scene.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "support/allocation_counter.h"

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kScalingScene = 90;  // past the shipped scenes

app::LevelData grid_level(int targets) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(targets))));
  const float spacing = 0.16f;
  const float width = std::max(1.1f, spacing * static_cast<float>(side) + 0.2f);
  const float depth = width + 0.5f;
  const float z0 = -depth / 2;
  app::LevelData level;
  level.file = "bench";
  level.title = "Scaling";
  level.shots = 3;
  const float h = 0.12f;
  level.walls = {{"Left", {-width / 2 - 0.025f, 0.06f, 0}, {0.05f, h, depth}},
                 {"Right", {width / 2 + 0.025f, 0.06f, 0}, {0.05f, h, depth}},
                 {"Top", {0, 0.06f, -z0 + 0.025f}, {width + 0.1f, h, 0.05f}},
                 {"Back", {0, 0.06f, z0 - 0.025f}, {width + 0.1f, h, 0.05f}}};
  level.start = {"Start", {0, 0.05f, z0 + 0.15f}, {width - 0.1f, 0.1f, 0.3f}};
  level.floor = {"Floor", {0, -0.028f, 0}, {width, 0.05f, depth}};
  for (int i = 0; i < targets; ++i) {
    app::TargetDesc target;
    const float x =
        -spacing * static_cast<float>(side - 1) / 2 + spacing * static_cast<float>(i % side);
    const float z = z0 + 0.45f + spacing * static_cast<float>(i / side);
    target.position = {x, 0.05f, z};
    target.color = {0.2f, 0.6f, 0.9f, 1};
    level.targets.push_back(target);
  }
  return level;
}

void start(engine::World& world, int targets) {
  world.screen() = {1080, 1920};
  app::register_game_scenes(world);
  const app::LevelData level = grid_level(targets);
  world.register_scene(kScalingScene, "Scaling",
                       [level](engine::World& w) { app::build_level_scene(w, level); });
  world.load_scene(app::kMenuScene);
  world.load_scene(kScalingScene);
  world.step(kDt);
  world.step(kDt);
}

void BM_FrameWhileAimingWithTargets(benchmark::State& state) {
  engine::Log::capture(true);
  engine::World world;
  start(world, static_cast<int>(state.range(0)));
  world.input().press({540, 1700});
  world.step(kDt);
  world.step(kDt);
  float x = 540;
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    x = x > 560 ? 520 : x + 2;  // a slow sideways drag: the heading and the path change
    world.input().move({x, 1700});
    const long before = bench_support::allocation_count();
    world.step(kDt);
    allocations += bench_support::allocation_count() - before;
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["us_per_target"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  engine::Log::stop_capture();
}
BENCHMARK(BM_FrameWhileAimingWithTargets)
    ->Arg(60)
    ->Arg(240)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

void BM_FrameAtRestWithTargets(benchmark::State& state) {
  engine::Log::capture(true);
  engine::World world;
  start(world, static_cast<int>(state.range(0)));
  for (auto _ : state) world.step(kDt);
  engine::Log::stop_capture();
}
BENCHMARK(BM_FrameAtRestWithTargets)->Arg(60)->Arg(240)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
