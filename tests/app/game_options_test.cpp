#include "app/game_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
  demo.seed = 99;
  EXPECT_EQ(app::world_seed(demo), 99u);

  app::GameOptions game;  // the game itself, a screenshot, --seed-leaderboard
  game.seed_leaderboard = true;
  const uint32_t a = app::world_seed(game), b = app::world_seed(game), c = app::world_seed(game);
  EXPECT_FALSE(a == b && b == c) << "three runs with one seed " << a;
  game.seed = 5;
  EXPECT_EQ(app::world_seed(game), 5u);
}

}  // namespace
