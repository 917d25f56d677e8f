/*
 * Plays one loaded level with a BotPlayer and gathers what happened into a DemoResult. The
 * headings come from the caller's plan, else from the one in LevelInfo, else from a LevelSolver
 * run on the same world. The bot then steps the world until it is no longer playing or the frame
 * cap is reached. Printing is optional and does not change how the level is played.
 */
#include "app/bot/demo_run.h"

#include <cstdio>
#include <ostream>

#include "app/bot/level_solver.h"
#include "app/level/level_info.h"
#include "flow/main_menu.h"
#include "flow/ui_panels.h"
#include "platform/core/saturating.h"
#include "platform/scene/world.h"
#include "platform/storage/settings_store.h"
#include "profile/game_settings.h"

namespace app {
namespace {

// Long enough for any level's shots, with their flights, bursts and the failure wait.
constexpr long kFramesPerShot = 60 * 20;
// The complete panel credits the coins 0.5 s after it opens and shows its button at 1.75 s.
constexpr float kAfterCompleteSeconds = 2.0f;

std::string heading_text(float degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.2f", degrees);
  return text;
}

void print_shot(std::ostream& out, const BotPlayer::Shot& s, int granted) {
  out << "shot " << s.number << " of " << granted << ": heading " << heading_text(s.heading)
      << " degrees, " << s.hit << (s.hit == 1 ? " target" : " targets") << " hit (" << s.expected
      << " expected), " << s.left << " left\n";
}

}  // namespace

DemoResult run_demo(engine::World& world, std::ostream* out, long max_frames, float dt,
                    const std::vector<float>* plan) {
  DemoResult result;
  std::vector<float> kept_plan;
  if (auto* info = world.find_component<LevelInfo>()) {
    result.file = info->file;
    result.title = info->title;
    result.shots_granted = info->shots;
    result.targets = info->targets;
    kept_plan = info->plan;
  }
  // Read before any frame runs: coins_credited is the purse at the end minus this.
  const int coins_before = GameSettings::CoinsAmount();
  if (out)
    *out << "LEVEL " << engine::saturating_add(MainMenu::LevelNumber(), 1) << " (" << result.file
         << ", \"" << result.title << "\"): " << result.targets << " targets, "
         << result.shots_granted << " shots\n";

  // Two shots' worth of frames come on top of those granted: 3 shots give 1200 * 5 = 6000 frames,
  // 100 seconds at 1/60 s.
  if (max_frames <= 0) max_frames = kFramesPerShot * (result.shots_granted + 2);
  BotPlayer bot;
  BotPlayer::Shot shot;
  long frame = 0;
  if (plan) {
    bot.follow(*plan);
  } else {
    // The level's pieces take their places in the collision world on the first frame.
    world.step(dt);
    // The settling step counts towards max_frames and result.frames like any played frame.
    ++frame;
    // The level check proves the plan a level keeps to be the solver's: solving again would
    // find the same.
    LevelSolver::Solution solution;
    if (!kept_plan.empty()) {
      solution.solved = true;
      solution.par = static_cast<int>(kept_plan.size());
      solution.headings = std::move(kept_plan);
    } else {
      // Only solved, par and headings are read below, so the tallies of first headings are not
      // asked for.
      LevelSolver::Settings plan_only;
      plan_only.count_first_headings = false;
      solution = LevelSolver(plan_only).solve(world);
    }
    bot.follow(solution.headings);
    if (out && solution.solved)
      *out << "the solver clears it in " << solution.par
           << (solution.par == 1 ? " shot\n" : " shots\n");
  }
  for (; frame < max_frames && bot.outcome() == BotPlayer::Outcome::Playing; ++frame) {
    bot.step(world, dt);
    while (out && bot.take_finished_shot(shot)) print_shot(*out, shot, result.shots_granted);
  }
  if (bot.outcome() == BotPlayer::Outcome::Complete) {
    // At 1/60 s this is about 120 frames. They count against max_frames too, so a tight cap can
    // end the run before the coins are in.
    for (long i = 0; i < static_cast<long>(kAfterCompleteSeconds / dt) && frame < max_frames;
         ++i, ++frame)
      world.step(dt);
  }
  while (out && bot.take_finished_shot(shot)) print_shot(*out, shot, result.shots_granted);

  result.outcome = bot.outcome();
  result.shots = bot.shots();
  result.frames = frame;
  // Without a UIPanels instance the score stays 0.
  if (UIPanels* hud = UIPanels::instance.get()) result.score = hud->score;
  result.coins_total = GameSettings::CoinsAmount();
  result.coins_credited = result.coins_total - coins_before;
  result.level_number = MainMenu::LevelNumber();
  // Comes before the early return, so that a silent run flushes the settings as well.
  world.settings().flush();

  if (!out) return result;
  int fired = static_cast<int>(result.shots.size());
  switch (result.outcome) {
    case BotPlayer::Outcome::Complete:
      *out << "level complete: score " << result.score << ", " << result.shots_granted - fired
           << (result.shots_granted - fired == 1 ? " shot" : " shots") << " to spare, "
           << result.coins_credited << " coins credited (purse " << result.coins_total
           << "), LevelNumber " << result.level_number << "\n";
      break;
    // When no shot was recorded there is no last count to quote, so all the level's targets are
    // given as left.
    case BotPlayer::Outcome::Failed:
      *out << "level failed: " << (result.shots.empty() ? result.targets : result.shots.back().left)
           << " targets left, score " << result.score << "\n";
      break;
    case BotPlayer::Outcome::Playing:
      *out << "demo stopped after " << frame << " frames: the level did not finish\n";
      break;
  }
  return result;
}

}  // namespace app
