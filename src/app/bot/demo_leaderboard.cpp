#include "app/bot/demo_leaderboard.h"

#include <chrono>
#include <ostream>
#include <thread>

#include "leaderboard/leaderboard_canvas.h"
#include "leaderboard/leaderboard_database.h"
#include "platform/cloud/tree_database.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "profile/game_settings.h"

namespace app {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Between two frames: the wait for the answers of a backend that can tell when they are in
// (then the frames a run takes do not hang on the disk's speed), or a short real pause.
constexpr auto kAnswerWait = std::chrono::milliseconds(250);
constexpr auto kPause = std::chrono::milliseconds(5);
constexpr int kMaxFrames = 1000;
constexpr auto kMaxWait = std::chrono::seconds(5);

LeaderboardDatabase* database() {
  LeaderboardCanvas* screen =
      GameSettings::gameSettings ? GameSettings::gameSettings->leaderboard() : nullptr;
  return screen ? screen->database() : nullptr;
}

// Runs frames until `done` holds or the frames run out; whether it held.
template <class Done>
bool run_until(engine::World& world, Done done) {
  const auto give_up = std::chrono::steady_clock::now() + kMaxWait;
  for (int frame = 0; frame < kMaxFrames && std::chrono::steady_clock::now() < give_up; ++frame) {
    if (done()) return true;
    world.step(kFrame);
    if (!world.cloud().wait_for_answers(kAnswerWait)) std::this_thread::sleep_for(kPause);
  }
  return done();
}

}  // namespace

void name_demo_player() {
  if (!GameSettings::Username().empty()) return;
  GameSettings::Username("DemoBot");
  engine::Log::info("Demo: plays as DemoBot");
}

void settle_leaderboard(engine::World& world) {
  // The client asks nothing before its first frame.
  if (!run_until(world, [&] { return world.time().frame_count() > 0 && !world.cloud().busy(); }))
    engine::Log::error("Leaderboard: the score table did not answer in time");
}

void print_leaderboard(std::ostream& out) {
  LeaderboardDatabase* db = database();
  if (!db || !db->db) {
    out << "leaderboard: not connected\n";
    return;
  }
  const std::string own = GameSettings::Username();
  int rank = 0;
  for (size_t i = 0; i < db->leaderboardEntries.size(); ++i) {
    const LeaderboardEntry& entry = db->leaderboardEntries[i];
    if (entry.username == own) rank = static_cast<int>(i) + 1;
    out << "  " << i + 1 << ". " << GameSettings::DisplayName(entry.username) << "  " << entry.score
        << "\n";
  }
  out << "leaderboard: " << GameSettings::DisplayName(own) << " with "
      << GameSettings::TotalEarnings() << " is ";
  if (rank > 0)
    out << "#" << rank << " of the top " << db->resultCount << "\n";
  else
    out << "not in the top " << db->resultCount << "\n";
}

int seed_leaderboard(engine::World& world, std::ostream& out) {
  // The client connects on its first frame and reads at once.
  const bool connected = run_until(world, [] {
    LeaderboardDatabase* db = database();
    return db && db->db;
  });
  if (!connected) {
    out << "seed-leaderboard: the score table is not available (see the log)\n";
    return 1;
  }
  settle_leaderboard(world);
  database()->invoke("WriteRandomData", 0);
  world.step(kFrame);
  database()->ReadData();
  settle_leaderboard(world);
  out << "seed-leaderboard: wrote 100 players\n";
  print_leaderboard(out);
  return world.cloud().busy() ? 1 : 0;
}

}  // namespace app
