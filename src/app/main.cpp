// The game's entry point: the desktop game, or headless the bot's demo and the level check.

#include <iostream>

#include "app/bot/demo_leaderboard.h"
#include "app/bot/demo_run.h"
#include "app/bot/level_check.h"
#include "app/desktop_handover.h"
#include "app/game_options.h"
#include "app/level/game_identity.h"
#include "app/level/game_scenes.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/scene/world.h"

namespace {

// A world without a window: the device of headless runs, with the game's identifier.
void use_headless_device(engine::World& world) {
  world.set_device(std::make_unique<engine::HeadlessDevice>(app::game_identity().application_id));
}

int run_demo(const app::GameOptions& options) {
  engine::World world;
  use_headless_device(world);
  world.screen() = {options.width, options.height};
  app::prepare_game_world(world, options);
  app::name_demo_player();
  app::settle_leaderboard(world);  // connected and read before the bot starts
  app::print_leaderboard(std::cout);
  app::DemoResult result = app::run_demo(world, &std::cout, options.frames);
  app::settle_leaderboard(world);
  app::print_leaderboard(std::cout);
  return app::end_game_process(world, result.outcome == app::BotPlayer::Outcome::Playing ? 1 : 0);
}

int run_seed_leaderboard(const app::GameOptions& options) {
  engine::World world;
  use_headless_device(world);
  app::prepare_game_world(world, options);
  return app::seed_leaderboard(world, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  auto options = app::parse_options(argc, argv);
  if (!options) return 2;
  if (options->help) {
    std::cout << app::usage_text();
    return 0;
  }
  if (options->check_levels) return app::check_levels(std::cout) ? 0 : 1;
  if (options->solve_levels) return app::solve_levels(std::cout) ? 0 : 1;
  if (options->seed_leaderboard) return run_seed_leaderboard(*options);
#ifdef RP_HAS_DESKTOP
  if (options->preview_dir) return app::render_level_previews(*options);
  // A demo with a screenshot is played in the rendered game; a plain demo needs no window.
  if (options->demo && !options->screenshot) return run_demo(*options);
  return app::run_desktop_game(*options);
#else
#ifdef RP_DESKTOP_PROGRAM
  // A plain demo needs no window; everything else does.
  if (!options->demo || options->screenshot) app::hand_over_to_desktop(RP_DESKTOP_PROGRAM, argv);
#endif
  if (options->preview_dir) {
    engine::Log::error("this build has no window; no level previews");
    return 1;
  }
  if (!options->demo)
    engine::Log::info("this build has no window; the bot plays the demo instead");
  else if (options->screenshot)
    engine::Log::info("this build has no window; no screenshot");
  return run_demo(*options);
#endif
}
