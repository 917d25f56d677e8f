// The bot's headless demo as a player starts it: the whole `ricochet-paint --demo --level N`
// process, timed from the spawn to its end (loading, settings and score files, the solver,
// every frame, the exit), as frames per second of the frames the demo plays.
//   RP_BENCH_GAME=/path/to/ricochet-paint bench_demo_process_bench   times another build's game
// (the frame count comes from this build's demo, which plays the same frames).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/bot/demo_run.h"
#include "app/level/game_scenes.h"
#include "flow/main_menu.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The frames the demo of a level plays: the same in process as in the game's own.
long demo_frames(int level) {
  engine::Log::capture(true);
  engine::World world;
  world.screen() = {1080, 1920};
  MainMenu::LevelNumber(level - 1);
  app::start_game(world);
  const long frames = app::run_demo(world, nullptr).frames;
  engine::Log::stop_capture();
  return frames;
}

// One run of the game process, its wall time in milliseconds; negative if it did not end well.
// The game timed: this build's, or the one RP_BENCH_GAME names.
std::string game_binary() {
  const char* other = std::getenv("RP_BENCH_GAME");
  return other && *other ? other : RP_GAME_BINARY;
}

double run_demo_process(int level, const fs::path& data) {
  std::vector<std::string> args = {game_binary(),         "--demo",     "--level",
                                   std::to_string(level), "--data-dir", data.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const double start = now_ms();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return now_ms() - start;
}

void BM_DemoProcess(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const long frames = demo_frames(level);
  // A player's data folder, made by the first run: later runs read and write it as replays do.
  const fs::path folder = fs::temp_directory_path() / ("rp-demo-" + std::to_string(getpid()));
  const fs::path data = folder / "ricochet-paint";
  if (run_demo_process(level, data) < 0) state.SkipWithError("the game did not run");
  for (auto _ : state) {
    const double ms = run_demo_process(level, data);
    if (ms < 0) {
      state.SkipWithError("the game did not run");
      break;
    }
    state.SetIterationTime(ms / 1e3);
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  fs::remove_all(folder);
}
// "Paint Storm" and "Storm Front", 60 targets each.
BENCHMARK(BM_DemoProcess)
    ->Arg(26)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
