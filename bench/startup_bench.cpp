// Start-up and exit of the real game process: `ricochet-paint --screenshot FILE --frames 1`
// on the 60-target level, on this program's clock from the spawn to the process's end as a
// parent sees it (waitpid). The game's log comes through a pipe, so the moment its screenshot
// line ("... picture written M ms after start") arrives is known here too:
//   exit_ms             the screenshot line's arrival to the process's end;
//   first_frame_ms      the spawn to the first frame drawn: the arrival, less the time the game
//                       says passed from that frame to the picture written;
//   game_first_frame_ms the game's own figure, from the desktop program's start (after the
//                       hand-over from ricochet-paint and the loading of its libraries);
//   handover_ms         the spawn to the desktop program's clock starting.
// Each is the median of a repetition's runs. BM_GameExitWithSound plays 20 frames in the game's
// (offscreen) window with its sound device open and measures exit_ms from the game's
// "quitting after N frames" line.
//   SDL_VIDEODRIVER=offscreen bench_startup_bench
// RP_BENCH_GAME names another build's ricochet-paint to time instead of this build's.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kWrittenMarker = "picture written ";
constexpr const char* kQuittingMarker = "quitting after ";

struct Run {
  double exit_ms = 0;
  double first_frame_ms = 0;
  double game_first_frame_ms = 0;
  double handover_ms = 0;
};

double ms_between(const timespec& a, const timespec& b) {
  return static_cast<double>(b.tv_sec - a.tv_sec) * 1e3 +
         static_cast<double>(b.tv_nsec - a.tv_nsec) / 1e6;
}

std::optional<double> number_after(const std::string& text, const std::string& marker) {
  const size_t at = text.rfind(marker);
  if (at == std::string::npos) return std::nullopt;
  return std::strtod(text.c_str() + at + marker.size(), nullptr);
}

// Runs the game once, for a screenshot of its first frame or, `windowed`, for 20 frames with its
// sound on; nothing if it did not run and end well.
std::optional<Run> run_game(const fs::path& folder, bool windowed = false) {
  const std::string picture = (folder / "first-frame.png").string();
  const std::string data = (folder / "data").string();
  const char* other = std::getenv("RP_BENCH_GAME");
  const std::string game = other && *other ? other : RP_GAME_BINARY;
  std::vector<std::string> args = {game, "--level", "26", "--data-dir", data};
  if (windowed)
    args.insert(args.end(), {"--frames", "20"});
  else
    args.insert(args.end(), {"--screenshot", picture, "--frames", "1"});
  const char* const marker = windowed ? kQuittingMarker : kWrittenMarker;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int log[2];
  if (pipe2(log, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, log[1], STDERR_FILENO);
  pid_t pid = 0;
  timespec spawn_time{}, line_time{}, end_time{};
  clock_gettime(CLOCK_MONOTONIC, &spawn_time);
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(log[1]);
  if (spawned != 0) {
    close(log[0]);
    return std::nullopt;
  }
  // The log until the game closes it, at its end; the moment the screenshot line came noted.
  std::string text;
  bool line_seen = false;
  char chunk[4096];
  for (ssize_t n; (n = read(log[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(chunk, static_cast<size_t>(n));
    if (!line_seen && text.find(marker) != std::string::npos) {
      clock_gettime(CLOCK_MONOTONIC, &line_time);
      line_seen = true;
    }
  }
  close(log[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  clock_gettime(CLOCK_MONOTONIC, &end_time);
  if (windowed)
    return line_seen ? std::optional(Run{ms_between(line_time, end_time)}) : std::nullopt;
  const auto first = number_after(text, "first frame drawn "),
             written = number_after(text, kWrittenMarker);
  if (!line_seen || !first || !written) return std::nullopt;
  const double arrival = ms_between(spawn_time, line_time);
  return Run{ms_between(line_time, end_time), arrival - (*written - *first), *first,
             arrival - *written};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One run of the game to warm the caches, then one an iteration, in a data folder of its own.
std::vector<Run> timed_runs(benchmark::State& state, const std::string& name, bool windowed) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::vector<Run> runs;
  if (!run_game(folder, windowed)) state.SkipWithError("the game did not run");
  for (auto _ : state) {
    const std::optional<Run> run = run_game(folder, windowed);
    if (!run) {
      state.SkipWithError("the game did not run");
      break;
    }
    runs.push_back(*run);
  }
  fs::remove_all(folder);
  return runs;
}

double median_of(const std::vector<Run>& runs, double Run::*field) {
  std::vector<double> values;
  for (const Run& r : runs) values.push_back(r.*field);
  return median(std::move(values));
}

void BM_GameProcessToFirstFrameAndExit(benchmark::State& state) {
  const std::vector<Run> runs = timed_runs(state, "rp-startup", false);
  state.counters["exit_ms"] = median_of(runs, &Run::exit_ms);
  state.counters["first_frame_ms"] = median_of(runs, &Run::first_frame_ms);
  state.counters["game_first_frame_ms"] = median_of(runs, &Run::game_first_frame_ms);
  state.counters["handover_ms"] = median_of(runs, &Run::handover_ms);
}
BENCHMARK(BM_GameProcessToFirstFrameAndExit)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_GameExitWithSound(benchmark::State& state) {
  state.counters["exit_ms"] = median_of(timed_runs(state, "rp-exit", true), &Run::exit_ms);
}
BENCHMARK(BM_GameExitWithSound)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
