/*
 * Checks how command lines become options and how options become a world's seed. The parsing tests
 * go through one helper that supplies the program name, then look at the returned optional: filled
 * when every argument was accepted, empty when one was refused. Refusals also print to stderr, so
 * tests that expect them capture that stream. The seed test skips parsing and fills the options
 * directly.
 */
#include "app/game_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes the list by value, so adding argv[0] leaves the caller's case untouched for later use. The
// array has no closing null: the parser must stop at argc.
std::optional<app::GameOptions> parse(std::vector<const char*> args) {
  args.insert(args.begin(), "ricochet-paint");
  return app::parse_options(static_cast<int>(args.size()), const_cast<char**>(args.data()));
}

TEST(GameOptionsTest, SeedOption) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    std::optional<uint32_t> seed;
  };
  // 4294967295 is the largest uint32_t; one more must be refused, not wrapped to 0, which is
  // itself a valid seed and differs from no seed.
  const Case cases[] = {
      {{"--demo", "--seed", "7"}, true, 7u},
      {{"--seed", "0"}, true, 0u},
      {{"--seed", "4294967295"}, true, 4294967295u},
      {{"--seed", "4294967296"}, false, {}},
      {{"--seed", "-1"}, false, {}},
      {{"--seed", "12x"}, false, {}},
      {{"--seed", ""}, false, {}},
      {{"--seed"}, false, {}},
      {{"--demo"}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    testing::internal::CaptureStderr();
    const auto options = parse(c.args);
    // Ends the capture before the assertion can return early, as a second capture cannot start
    // while one is open.
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(options.has_value(), c.ok);
    if (options) {
      EXPECT_EQ(options->seed, c.seed);
    }
  }
}

TEST(GameOptionsTest, TheDemoRepeatsAndEveryOtherRunIsFresh) {
  app::GameOptions demo;
  demo.demo = true;
  EXPECT_EQ(app::world_seed(demo), app::kDemoSeed);
  // A given seed wins over the demo's fixed one.
  demo.seed = 99;
  EXPECT_EQ(app::world_seed(demo), 99u);

  app::GameOptions game;  // the game itself, a screenshot, --seed-leaderboard
  game.seed_leaderboard = true;
  const uint32_t a = app::world_seed(game), b = app::world_seed(game), c = app::world_seed(game);
  // Fails only if all three agree, so two fresh seeds matching by chance are tolerated.
  EXPECT_FALSE(a == b && b == c) << "three runs with one seed " << a;
  game.seed = 5;
  EXPECT_EQ(app::world_seed(game), 5u);
}

TEST(GameOptionsTest, ABadValueNamesTheOptionAndShowsTheUsage) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  // 63 and 8193 lie just outside the size range; ValuesAndSwitchesLandInTheOptions takes its ends,
  // 64 and 8192.
  const Case cases[] = {
      {{"--level", "0"}, "--level needs a number from 1"},
      {{"--level"}, "--level needs a number from 1"},
      {{"--frames", "-1"}, "--frames needs a number"},
      {{"--width", "63"}, "--width needs 64 to 8192 pixels"},
      {{"--height", "8193"}, "--height needs 64 to 8192 pixels"},
      {{"--data-dir", ""}, "--data-dir needs a folder"},
      {{"--show-ad", "banner"}, "--show-ad needs video or interstitial"},
      {{"--screen", "menu"}, "--screen needs a screen: shop or leaderboard"},
      {{"--screenshot"}, "--screenshot needs a file name"},
      {{"--demo", "--fast"}, "unknown option --fast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    testing::internal::CaptureStderr();
    const auto options = parse(c.args);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(options);
    // Compares the whole output, so a second message would fail too.
    EXPECT_EQ(printed, std::string("ricochet-paint: ") + c.error + "\n" + app::usage_text());
  }
}

TEST(GameOptionsTest, ValuesAndSwitchesLandInTheOptions) {
  const auto options = parse({"--demo", "--level", "26", "--frames", "0", "--width", "64",
                              "--height", "8192", "--show-ad", "video", "--help"});
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->demo);
  EXPECT_TRUE(options->help);
  EXPECT_EQ(options->level, 26);
  EXPECT_EQ(options->frames, 0);
  EXPECT_EQ(options->width, 64);
  EXPECT_EQ(options->height, 8192);
  EXPECT_EQ(options->show_ad, "video");
}

}  // namespace
