/*
 * Plays a level through the bot inside the rendered game and decides when the caller may stop.
 * Each step advances the world exactly once, through the bot while play is on and directly
 * afterwards, then logs what has been settled. The frame count and the time since the outcome,
 * both kept by step, are what finished reads.
 */
#include "app/desktop/demo_pilot.h"

#include <cstdio>
#include <string>

#include "app/level/level_info.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"

namespace app {
namespace {

// As the headless demo: long enough for any level's shots, flights, bursts and failure wait.
constexpr long kFramesPerShot = 60 * 20;

std::string shot_line(const BotPlayer::Shot& s, int granted) {
  char text[160];
  std::snprintf(text, sizeof text,
                "bot: shot %d of %d at %+.2f degrees, %d hit (%d expected), %d left", s.number,
                granted, s.heading, s.hit, s.expected, s.left);
  return text;
}

}  // namespace

DemoPilot::DemoPilot(engine::World& world) {
  if (auto* info = world.find_component<LevelInfo>()) shots_granted_ = info->shots;
  // With 3 shots the cap is 1200 * 5 = 6000 frames; without a LevelInfo the grant stays 0 and the
  // cap is 2400.
  frame_cap_ = kFramesPerShot * (shots_granted_ + 2);
}

void DemoPilot::step(engine::World& world, float dt) {
  ++frames_;
  if (bot_.outcome() == BotPlayer::Outcome::Playing) {
    bot_.step(world, dt);
  } else {
    world.step(dt);
    after_outcome_ += dt;
  }
  BotPlayer::Shot shot;
  while (bot_.take_finished_shot(shot)) engine::Log::info(shot_line(shot, shots_granted_));
  // The timer is still 0 only in the frame whose bot step decided the level, so with a positive dt
  // this logs once, after the last shot's line.
  if (bot_.outcome() != BotPlayer::Outcome::Playing && after_outcome_ == 0)
    engine::Log::info(bot_.outcome() == BotPlayer::Outcome::Complete ? "bot: level complete"
                                                                     : "bot: level failed");
}

bool DemoPilot::finished() const {
  if (frames_ >= frame_cap_) return true;
  return bot_.outcome() != BotPlayer::Outcome::Playing && after_outcome_ >= kPanelSeconds;
}

}  // namespace app
