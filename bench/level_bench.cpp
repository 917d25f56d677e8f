// A whole level played headless: frames per second of the bot's demo (the solver, physics,
// components, tweens, no drawing), the time of one frame while aiming and while flying, the heap
// allocations of an aiming frame, and the time the level solver takes over a level.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/bot/bot_player.h"
#include "app/bot/demo_run.h"
#include "app/bot/level_solver.h"
#include "app/level/game_scenes.h"
#include "flow/main_menu.h"
#include "game/ball_movement.h"
#include "game/color_object_parent.h"
#include "game/path_ray_casting.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "support/allocation_counter.h"

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kStormLevel = 26;  // "Paint Storm", a shipped level with 60 targets

void start(engine::World& world, int level) {
  world.screen() = {1080, 1920};
  MainMenu::LevelNumber(level - 1);
  app::start_game(world);
  world.step(kDt);
  world.step(kDt);
}

// Aims in a loaded level: the pointer pressed on the playfield and held.
void begin_aim(engine::World& world) {
  world.input().press({540, 960});
  world.step(kDt);
  world.step(kDt);
}

// The headless demo of a level as --demo plays it: the scene built, the solver's plan, the
// bot's shots and the complete panel's wait (no settings file, no score table).
void BM_BotPlaysTheStormLevel(benchmark::State& state) {
  engine::Log::capture(true);
  long frames = 0;
  for (auto _ : state) {
    engine::World world;
    world.screen() = {1080, 1920};
    MainMenu::LevelNumber(static_cast<int>(state.range(0)) - 1);
    app::start_game(world);
    app::DemoResult result = app::run_demo(world, nullptr);
    frames += result.frames;
    if (result.outcome != app::BotPlayer::Outcome::Complete) state.SkipWithError("not cleared");
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  engine::Log::stop_capture();
}
// "Paint Storm" and "Storm Front", 60 targets each.
BENCHMARK(BM_BotPlaysTheStormLevel)->Arg(kStormLevel)->Arg(50)->Unit(benchmark::kMillisecond);

// The fewest shots of a level: 1501 headings traced and flown (on the threads given, 0: as
// many as the solver takes here), then the cover search and the first-heading counts the
// level check prints.
void BM_SolverSolvesALevel(benchmark::State& state) {
  engine::Log::capture(true);
  engine::World world;
  start(world, static_cast<int>(state.range(0)));
  app::LevelSolver::Settings settings;
  settings.threads = static_cast<int>(state.range(1));
  const app::LevelSolver solver(settings);
  int par = 0;
  for (auto _ : state) {
    app::LevelSolver::Solution solution = solver.solve(world);
    if (!solution.solved) state.SkipWithError("not solved");
    par = solution.par;
  }
  state.counters["par"] = par;
  engine::Log::stop_capture();
}
// "Paint Storm" and "Storm Front" (60 targets, open) and "Cathedral" (12 targets among 9
// walls), on one thread and on the solver's own count.
BENCHMARK(BM_SolverSolvesALevel)
    ->ArgsProduct({{kStormLevel, 50, 42}, {1, 0}})
    ->ArgNames({"level", "threads"})
    ->Unit(benchmark::kMillisecond);

void BM_FrameWhileAiming(benchmark::State& state) {
  engine::Log::capture(true);
  engine::World world;
  start(world, kStormLevel);
  begin_aim(world);
  float x = 540;
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    x = x > 560 ? 520 : x + 2;  // a slow sideways drag: the heading and the path change
    world.input().move({x, 960});
    long before = bench_support::allocation_count();
    world.step(kDt);
    allocations += bench_support::allocation_count() - before;
    ++frames;
  }
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["path_points"] =
      static_cast<double>(BallMovement::instance->pathScript->linePositions->size());
  engine::Log::stop_capture();
}
BENCHMARK(BM_FrameWhileAiming)->Unit(benchmark::kMicrosecond);

// The baseline: the ball at rest, nothing pressed.
void BM_FrameWhileResting(benchmark::State& state) {
  engine::Log::capture(true);
  engine::World world;
  start(world, kStormLevel);
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    long before = bench_support::allocation_count();
    world.step(kDt);
    allocations += bench_support::allocation_count() - before;
    ++frames;
  }
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) / frames;
  engine::Log::stop_capture();
}
BENCHMARK(BM_FrameWhileResting)->Unit(benchmark::kMicrosecond);

void BM_FrameWhileFlying(benchmark::State& state) {
  engine::Log::capture(true);
  auto world = std::make_unique<engine::World>();
  auto fire = [&] {
    world = std::make_unique<engine::World>();
    start(*world, kStormLevel);
    app::BotPlayer bot;
    bot.aim_next_at(71.5f);  // a long zigzag across the field
    while (BallMovement::instance->numberofBalls == 0) bot.step(*world, kDt);
  };
  fire();
  for (auto _ : state) {
    BallMovement* ball = BallMovement::instance.get();
    if (ball->currentPos >= static_cast<int>(ball->destinationPoints->size())) {
      state.PauseTiming();
      fire();
      state.ResumeTiming();
    }
    world->step(kDt);
  }
  engine::Log::stop_capture();
}
BENCHMARK(BM_FrameWhileFlying)->Unit(benchmark::kMicrosecond);

}  // namespace
