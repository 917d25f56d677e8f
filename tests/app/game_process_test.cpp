// The game's own process, run as a player runs it: what it writes in its very last frame is in
// its files once it has ended, however quickly it ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/bot/demo_run.h"
#include "app/level/game_scenes.h"
#include "flow/main_menu.h"
#include "platform/sqlite/sqlite_settings_store.h"
#include "support/temp_dir.h"
#include "support/world_fixture.h"

extern char** environ;

namespace {

constexpr int kLevel = 26;  // "Paint Storm": cleared in two shots, 180 coins

// Coins credited by the demo of kLevel when it stops after `frames` frames, played in this
// process on an in-memory store.
int coins_after(long frames) {
  testing_support::HeadlessWorld headless;
  MainMenu::LevelNumber(kLevel - 1);
  app::start_game(headless.world);
  return app::run_demo(headless.world, nullptr, frames).coins_credited;
}

// The first frame at whose end the demo has credited its coins, and those coins.
std::pair<long, int> crediting_frame() {
  long low = 1, high = 60 * 60;  // the coins are credited within a minute of play
  const int coins = coins_after(high);
  while (low < high) {
    const long middle = (low + high) / 2;
    if (coins_after(middle) > 0)
      high = middle;
    else
      low = middle + 1;
  }
  return {low, coins};
}

// Runs `ricochet-paint --demo --level kLevel --frames N` on `data`; its exit status.
int run_game(long frames, const std::filesystem::path& data) {
  std::vector<std::string> args = {RP_GAME_BINARY,         "--demo",     "--level",
                                   std::to_string(kLevel), "--frames",   std::to_string(frames),
                                   "--data-dir",           data.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class GameProcessTest : public testing_support::WorldTest {};

TEST_F(GameProcessTest, CoinsCreditedInTheLastFrameAreInTheFileAfterTheExit) {
  const auto [frame, coins] = crediting_frame();
  ASSERT_GT(coins, 0);
  const struct {
    long frames;
    int coins;  // in the file afterwards
    int level;  // the level number in the file: the one --level asked for, or the next one
  } cases[] = {{1, 0, kLevel - 1}, {frame - 1, 0, kLevel}, {frame, coins, kLevel}};
  for (const auto& c : cases) {
    SCOPED_TRACE("--frames " + std::to_string(c.frames));
    testing_support::TempDir folder("rp-exit");
    const std::filesystem::path data = folder.path() / "ricochet-paint";
    // After one frame the level plays on (exit status 1); by the crediting frame it is complete
    // (the coins come half a second after its panel opens).
    EXPECT_EQ(run_game(c.frames, data), c.frames == 1 ? 1 : 0);
    auto opened = engine::SqliteSettingsStore::open(data / "settings.db");
    ASSERT_TRUE(opened.store) << opened.reason;
    EXPECT_EQ(opened.store->get_int("CoinsPrefString", 0), c.coins);
    EXPECT_EQ(opened.store->get_int("TotalEarnings", 0), c.coins);
    EXPECT_EQ(opened.store->get_int("LevelNumber", -1), c.level);
  }
}

}  // namespace
