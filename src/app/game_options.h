#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

// What the command line asks of one run of the game.
struct GameOptions {
  // Headless: the bot plays the level of this number (or the stored one) and prints each shot.
  // With a screenshot the bot plays the rendered game instead.
  bool demo = false;
  // Validate every shipped level and prove the bot clears each one; print a table.
  bool check_levels = false;
  // Print the solver's plan of every shipped level (for tools/levelgen).
  bool solve_levels = false;
  bool help = false;
  // Level to start in, as its title counts (1 = "LEVEL 1"); stored as the level number
  // (N - 1) so the HUD and the progress agree. Default: the stored one.
  std::optional<int> level;
  std::optional<std::string> screenshot;  // render offscreen and write this PNG, then quit
  int frames = 0;                         // with screenshot/demo: frames to run (0: until done)
  std::optional<std::string> data_dir;    // where the stored settings live
  std::optional<std::string> show_ad;     // "video" or "interstitial": shown once it has loaded
  // The online leaderboard service's address; none: RICOCHET_PAINT_LEADERBOARD, else the
  // score table kept on this device.
  std::optional<std::string> leaderboard;
  // A CA file the service's https certificate is checked against (a test CA); none: the
  // RICOCHET_PAINT_LEADERBOARD_CA variable, else the system's certificate store.
  std::optional<std::string> leaderboard_ca;
  // Development command: write 100 made-up players to the score table and quit.
  bool seed_leaderboard = false;
  // A screen to open in the menu instead of playing: "shop" at once, "leaderboard" once its
  // scores have arrived (for a look or a screenshot).
  std::optional<std::string> screen;
  // Render every shipped level (or that of --level alone) from above with its name and par into
  // this folder (one PNG each and a contact sheet, levels.png), then quit.
  std::optional<std::string> preview_dir;
  // The seed of the world's random numbers (splashes, floors, made-up scores). Without it each
  // run takes a fresh one, except the demo, which plays the same game every time.
  std::optional<uint32_t> seed;
  int width = 540;
  int height = 960;
};

// The demo's seed when none is given.
inline constexpr uint32_t kDemoSeed = 20261223u;
// The seed this run's world starts from: --seed, the demo's, else a fresh one.
uint32_t world_seed(const GameOptions& options);

// Parses the command line; on a bad option prints usage to stderr and returns nothing.
std::optional<GameOptions> parse_options(int argc, char** argv);
const char* usage_text();

#ifdef RP_HAS_DESKTOP
// Runs the game in a window (or offscreen for a screenshot). Returns the process exit code.
int run_desktop_game(const GameOptions& options);
// The level pictures of --preview DIR. Returns the process exit code.
int render_level_previews(const GameOptions& options);
#endif

}  // namespace app
