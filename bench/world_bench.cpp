// The world's component searches and scene loads in a shipped 60-target level: one
// find_components<T> call as the renderer makes it (four types a frame), the four together,
// the singular find_component<T>, and a reload of the level scene (every object of the old
// scene destroyed, the new one built).

#include <benchmark/benchmark.h>

#include "app/level/game_scenes.h"
#include "flow/main_menu.h"
#include "platform/core/log.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/screen_line.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kStormLevel = 26;  // "Paint Storm", 60 targets

void start(engine::World& world) {
  world.screen() = {1080, 1920};
  MainMenu::LevelNumber(kStormLevel - 1);
  app::start_game(world);
  world.step(kDt);
  world.step(kDt);
}

void BM_FindMeshRenderers(benchmark::State& state) {
  engine::Log::capture(true);
  engine::World world;
  start(world);
  size_t found = 0;
  for (auto _ : state) {
    auto renderers = world.find_components<engine::MeshRenderer>();
    found = renderers.size();
    benchmark::DoNotOptimize(renderers.data());
  }
  state.counters["found"] = static_cast<double>(found);
  engine::Log::stop_capture();
}
BENCHMARK(BM_FindMeshRenderers);

// The scene renderer's four searches of a frame.
void BM_RendererSearchesOfAFrame(benchmark::State& state) {
  engine::Log::capture(true);
  engine::World world;
  start(world);
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.find_components<engine::MeshRenderer>().size());
    benchmark::DoNotOptimize(world.find_components<engine::SpriteRenderer>().size());
    benchmark::DoNotOptimize(world.find_components<engine::ScreenLine>().size());
    benchmark::DoNotOptimize(world.find_components<engine::LineRenderer>().size());
  }
  engine::Log::stop_capture();
}
BENCHMARK(BM_RendererSearchesOfAFrame);

void BM_FindOneLineRenderer(benchmark::State& state) {
  engine::Log::capture(true);
  engine::World world;
  start(world);
  for (auto _ : state) benchmark::DoNotOptimize(world.find_component<engine::LineRenderer>());
  engine::Log::stop_capture();
}
BENCHMARK(BM_FindOneLineRenderer);

// Reloading the level: what "retry" does, the old scene's objects all destroyed first.
void BM_ReloadTheStormLevel(benchmark::State& state) {
  engine::Log::capture(true);
  engine::World world;
  start(world);
  const int scene = world.active_scene_index();
  for (auto _ : state) world.load_scene(scene);
  state.counters["components"] =
      static_cast<double>(world.find_components<engine::Component>().size());
  engine::Log::stop_capture();
}
BENCHMARK(BM_ReloadTheStormLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
