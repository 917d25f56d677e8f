// Start-up and exit of the real game process: `ricochet-paint --screenshot FILE --frames 1`
// on the 60-target level, timed from the spawn to the process's end (start, the first drawn
// frame, writing the picture, exit). From the game's own screenshot line: `first_frame_ms`, its
// start to its first frame drawn, and `exit_ms`, the picture written to the process's end.
//   SDL_VIDEODRIVER=offscreen bench_startup_bench

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
  double first_frame_ms = 0;  // the game's start to its first frame drawn
  double written_ms = 0;      // the game's start to its picture written
  double process_ms = 0;      // the spawn to the end of the process
};

double ms_between(const timespec& a, const timespec& b) {
  return static_cast<double>(b.tv_sec - a.tv_sec) * 1e3 +
         static_cast<double>(b.tv_nsec - a.tv_nsec) / 1e6;
}

// Runs the game once; nothing if it did not run and end well.
std::optional<Run> run_game(const fs::path& folder) {
  const std::string picture = (folder / "first-frame.png").string();
  const std::string data = (folder / "data").string();
  std::vector<std::string> args = {RP_GAME_BINARY, "--level", "26",       "--data-dir", data,
                                   "--screenshot", picture,   "--frames", "1"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string log = (folder / "game.log").string();
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  timespec spawn_time{}, end_time{};
  clock_gettime(CLOCK_MONOTONIC, &spawn_time);
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  clock_gettime(CLOCK_MONOTONIC, &end_time);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string lines = text.str();
  auto number_after = [&](const std::string& marker) -> std::optional<double> {
    const size_t at = lines.rfind(marker);
    if (at == std::string::npos) return std::nullopt;
    return std::strtod(lines.c_str() + at + marker.size(), nullptr);
  };
  const auto first = number_after("first frame drawn "), written = number_after("picture written ");
  if (!first || !written) return std::nullopt;
  return Run{*first, *written, ms_between(spawn_time, end_time)};
}

void BM_GameProcessToFirstFrameAndExit(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const fs::path folder = fs::temp_directory_path() / ("rp-startup-" + std::to_string(getpid()));
  fs::create_directories(folder);
  if (!run_game(folder)) state.SkipWithError("the game did not run");  // also warms the caches
  double first_frame = 0, exit = 0;
  for (auto _ : state) {
    const std::optional<Run> run = run_game(folder);
    if (!run) {
      state.SkipWithError("the game did not run");
      break;
    }
    first_frame += run->first_frame_ms;
    // The game's clock starts a moment after the spawn: this errs on the long side.
    exit += run->process_ms - run->written_ms;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_frame_ms"] = first_frame / n;
  state.counters["exit_ms"] = exit / n;
  fs::remove_all(folder);
}
BENCHMARK(BM_GameProcessToFirstFrameAndExit)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
