/*
 * Turns the command line into a GameOptions, or into an error message and no options. The parser
 * walks the arguments once from left to right, and an option that takes a value consumes the
 * following argument through the same cursor, so the loop never sees that value as an option of
 * its own. Values are checked for range or wording as they are read, and the first bad one ends
 * the parse. Whether options make sense together is not checked here. The usage text serves both
 * the help and the error output.
 */
#include "app/game_options.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/core/command_line.h"

namespace app {
namespace {

// Kept by hand beside parse_options: an option, limit or accepted word changed there has to be
// changed here too, as nothing ties the two together.
constexpr const char* kUsage =
    "usage: ricochet-paint [options]\n"
    "  --demo              the bot plays a level headless and prints each shot\n"
    "  --level N           start in level N (1, 2, ...), stored as the level reached\n"
    "  --data-dir DIR      keep the stored settings in DIR\n"
    "  --screenshot FILE   render offscreen, write FILE (PNG) and quit\n"
    "  --frames N          frames to run before the screenshot or the end of the demo\n"
    "                      (at 60 frames a second of game time)\n"
    "  --demo --screenshot FILE [--frames N]\n"
    "                      the bot plays the level in the rendered game (offscreen) and\n"
    "                      FILE shows frame N: the path while it aims, a flight, the\n"
    "                      spills after a burst, the result panel; without --frames, the\n"
    "                      panel once the level is decided\n"
    "  --screen SCREEN     open \"shop\" (the ball shop) in the menu instead of playing,\n"
    "                      or \"leaderboard\" once its scores have arrived\n"
    "  --width W           window width in pixels (default 540)\n"
    "  --height H          window height in pixels (default 960)\n"
    "  --show-ad AD        show the test network's \"video\" or \"interstitial\" as soon\n"
    "                      as it has loaded (for a --screenshot of it)\n"
    "  --check-levels      validate and solve every shipped level, prove its par in play\n"
    "  --solve-levels      print the solver's plan of every shipped level, one JSON line\n"
    "                      each (what tools/levelgen keeps with the levels)\n"
    "  --preview DIR       render every level from above with its name and par into DIR\n"
    "                      (NN.png each and the contact sheet levels.png); with\n"
    "                      --level N, level N alone\n"
    "  --leaderboard URL   use the online leaderboard service at URL (default: the\n"
    "                      RICOCHET_PAINT_LEADERBOARD variable, else the table on this device)\n"
    "  --leaderboard-ca FILE  verify the service's https certificate against this CA\n"
    "                      file (a test CA; default: the system's certificate store)\n"
    "  --seed N            start the world's random numbers from N (0 to 4294967295), so\n"
    "                      a run repeats; the demo uses a fixed seed unless given one\n"
    "  --seed-leaderboard  development: write 100 made-up players to the score table\n"
    "  --help              this text\n";

}  // namespace

const char* usage_text() {
  return kUsage;
}

// Gives nullopt after the first error, which has by then been printed, so the caller need not
// report it again. A repeated option overwrites the earlier one: --width 600 --width 700 leaves
// 700.
std::optional<GameOptions> parse_options(int argc, char** argv) {
  GameOptions options;
  // Returns the empty optional itself, so that a branch can report and leave the parser in one
  // return statement.
  auto fail = [](const std::string& message) -> std::optional<GameOptions> {
    std::fprintf(stderr, "ricochet-paint: %s\n%s", message.c_str(), kUsage);
    return std::nullopt;
  };
  engine::CommandLine args(argc, argv);
  // Options that take a value read the next argument.
  auto value = [&args](std::string_view& out) {
    // Moves the cursor on to the value. When there is none, out keeps what it had and the false
    // result makes the caller fail.
    const std::optional<std::string_view> next = args.value();
    if (next) out = *next;
    return next.has_value();
  };
  // Works on int only; the seed needs a wider range and calls parse_number directly.
  auto number = [](std::string_view text, int low, int high, int& out) {
    return engine::parse_number(text, low, high, out);
  };
  while (args.next()) {
    const std::string_view arg = args.current();
    // Both are fresh for each argument, so no value carries over from the option before.
    std::string_view v;
    int n = 0;
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so --help followed by an unknown option still fails.
      options.help = true;
    } else if (arg == "--demo") {
      options.demo = true;
    } else if (arg == "--check-levels") {
      options.check_levels = true;
    } else if (arg == "--solve-levels") {
      options.solve_levels = true;
    } else if (arg == "--level") {
      // The order matters in this test and those like it: value fills v before number reads it,
      // and || stops at the first failure. Level 0 is refused, while a number beyond the last
      // shipped level passes here.
      if (!value(v) || !number(v, 1, 1000000, n)) return fail("--level needs a number from 1");
      options.level = n;
    } else if (arg == "--frames") {
      // Zero is let through because it has a meaning: run_desktop_game takes it, for a demo
      // screenshot, as waiting until the level is decided and its panel has had its time.
      if (!value(v) || !number(v, 0, 100000000, n)) return fail("--frames needs a number");
      options.frames = n;
    } else if (arg == "--width") {
      if (!value(v) || !number(v, 64, 8192, n)) return fail("--width needs 64 to 8192 pixels");
      options.width = n;
    } else if (arg == "--height") {
      if (!value(v) || !number(v, 64, 8192, n)) return fail("--height needs 64 to 8192 pixels");
      options.height = n;
    } else if (arg == "--data-dir") {
      // An argument can be present and still empty, as in --data-dir "", so both cases are tested.
      if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
      options.data_dir = std::string(v);
    } else if (arg == "--show-ad") {
      if (!value(v) || (v != "video" && v != "interstitial"))
        return fail("--show-ad needs video or interstitial");
      options.show_ad = std::string(v);
    } else if (arg == "--leaderboard") {
      if (!value(v) || v.empty()) return fail("--leaderboard needs the service's address");
      options.leaderboard = std::string(v);
    } else if (arg == "--leaderboard-ca") {
      if (!value(v) || v.empty()) return fail("--leaderboard-ca needs a CA certificate file");
      options.leaderboard_ca = std::string(v);
    } else if (arg == "--seed") {
      // An int cannot hold the upper half of this range, up to 4294967295, hence a variable of its
      // own instead of n.
      uint32_t seed = 0;
      if (!value(v) || !engine::parse_number(v, uint32_t{0}, UINT32_MAX, seed))
        return fail("--seed needs a number from 0 to 4294967295");
      options.seed = seed;
    } else if (arg == "--seed-leaderboard") {
      options.seed_leaderboard = true;
    } else if (arg == "--screen") {
      // The match is exact and case-sensitive: "Shop" is refused.
      if (!value(v) || (v != "shop" && v != "leaderboard"))
        return fail("--screen needs a screen: shop or leaderboard");
      options.screen = std::string(v);
    } else if (arg == "--preview") {
      if (!value(v) || v.empty()) return fail("--preview needs a folder");
      options.preview_dir = std::string(v);
    } else if (arg == "--screenshot") {
      if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
      options.screenshot = std::string(v);
    } else {
      // Stray words without dashes end up here too, since the game takes no positional arguments.
      return fail("unknown option " + std::string(arg));
    }
  }
  return options;
}

}  // namespace app
