#include "app/bot/bot_player.h"

#include <algorithm>
#include <cmath>

#include "app/level/level_geometry.h"
#include "flow/ui_panels.h"
#include "game/ball_movement.h"
#include "game/color_object.h"
#include "game/color_object_parent.h"
#include "game/path_ray_casting.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/world.h"

namespace app {
namespace {

// The ball counts as home once the container's ease has brought it this close.
constexpr float kHomeTolerance = 0.001f;
// A heading this close to the plan is good enough to let go.
constexpr float kAimTolerance = 0.01f;
// A drag moves the pointer at most this far a frame (viewport widths), as a hand would.
constexpr float kMaxDragStep = 0.03f;
constexpr int kMaxDragFrames = 600;
constexpr float kPressHeight = 0.5f;  // of the screen: the open playfield, clear of the HUD

bool counts_as_target(const engine::GameObject& object) {
  return !object.removal_pending() && object.get_component<ColorObject>() != nullptr;
}

int target_count(const ColorObjectParent& container) {
  int count = 0;
  for (engine::Transform* child : container.transform().children())
    if (counts_as_target(child->game_object())) ++count;
  return count;
}

}  // namespace

std::vector<Footprint> remaining_target_outlines(engine::World& world) {
  std::vector<Footprint> outlines;
  auto* container = world.find_component<ColorObjectParent>();
  if (!container) return outlines;
  for (engine::Transform* child : container->transform().children()) {
    const engine::GameObject& target = child->game_object();
    if (!counts_as_target(target)) continue;
    engine::Vec3 position = child->position();
    engine::Vec3 size = child->lossy_scale();
    auto* mesh = target.get_component<engine::MeshRenderer>();
    if (mesh && mesh->shape == engine::MeshShape::Cylinder)
      outlines.push_back(Footprint::circle(position, size.x / 2));
    else
      outlines.push_back(Footprint::box(position, size, child->euler_angles().y));
  }
  return outlines;
}

int remaining_target_count(engine::World& world) {
  auto* container = world.find_component<ColorObjectParent>();
  return container ? target_count(*container) : 0;
}

std::optional<PathQuery> ball_path_query(engine::World&) {
  BallMovement* ball = BallMovement::instance.get();
  PathRayCasting* path = ball ? ball->game_object().get_component<PathRayCasting>() : nullptr;
  if (!path || ball->transform().child_count() == 0) return std::nullopt;
  PathQuery query;
  query.origin = ball->transform().child(0).position();
  query.mask = path->layerMask;
  query.max_points = path->maxPoints;
  return query;
}

float ball_heading(engine::World&) {
  BallMovement* ball = BallMovement::instance.get();
  if (!ball) return 0;
  float y = ball->transform().euler_angles().y;
  return y > 180 ? y - 360 : y;
}

bool BotPlayer::take_finished_shot(Shot& shot) {
  if (reported_ >= shots_.size() || shots_[reported_].hit < 0) return false;
  shot = shots_[reported_++];
  return true;
}

ColorObjectParent* BotPlayer::targets(engine::World& world) const {
  if (!targets_) targets_ = world.find_component<ColorObjectParent>();
  return targets_.get();
}

bool BotPlayer::ready(engine::World& world) const {
  // The quick checks first: this runs every frame.
  BallMovement* ball = BallMovement::instance.get();
  UIPanels* hud = UIPanels::instance.get();
  if (!ball || !hud || !ball->pathScript) return false;
  if (hud->LevelCompleteShowing() || hud->LevelFailShowing()) return false;
  if (!ball->controlUser || ball->watchingAds || ball->numberofBalls >= ball->BallInAlevel)
    return false;
  // Only a ball that is flying its route is busy: a press on a button (the extra shot's)
  // empties the route and leaves the ball at rest with the path showing.
  if (ball->stopBall && ball->currentPos < static_cast<int>(ball->destinationPoints->size()))
    return false;
  if (options_.wait_for_bursts &&
      glm::distance(ball->transform().position(), geometry::kBallHome) > kHomeTolerance)
    return false;
  ColorObjectParent* container = targets(world);
  if (!container) return false;
  if (options_.wait_for_bursts && !container->AllChilds.empty()) return false;
  return target_count(*container) > 0;
}

void BotPlayer::plan(engine::World& world) {
  BallMovement* ball = BallMovement::instance.get();
  std::optional<PathQuery> found = ball_path_query(world);
  if (!found) return;  // ready() has seen the ball and its path
  PathQuery& query = *found;
  const engine::Vec3 from = ball->transform().position();
  PlannedShot shot;
  if (!forced_heading_ && !plan_.empty()) {
    forced_heading_ = plan_.front();
    plan_.pop_front();
  }
  if (forced_heading_) {
    shot.heading = *forced_heading_;
    ContactSweep contacts = planner_.sweep(remaining_target_outlines(world));
    shot.targets = touched_at(world.physics(), query, shot.heading, contacts, from,
                              geometry::kBallHome, shot.route);
    forced_heading_.reset();
  } else {
    shot = planner_.plan(world.physics(), query, from, geometry::kBallHome,
                         remaining_target_outlines(world));
  }
  target_heading_ = shot.heading;

  Shot record;
  record.number = static_cast<int>(shots_.size()) + 1;
  record.heading = shot.heading;
  record.expected = static_cast<int>(shot.targets.size());
  shots_.push_back(record);
  targets_before_ = remaining_target_count(world);

  // Start the drag where the whole of it stays on the screen: the first frame held clamps the
  // heading into range, and the turn from there is what the pointer has to travel.
  float start_heading =
      std::clamp(ball_heading(world), -geometry::kMaxHeading, geometry::kMaxHeading);
  float per_width = BallMovement::TurnDegrees(1, ball->rotationSpeed);
  float travel = per_width > 0 ? -(target_heading_ - start_heading) / per_width : 0;
  pointer_x_ =
      std::clamp(0.5f - travel / 2, 0.02f - std::min(0.0f, travel), 0.98f - std::max(0.0f, travel));
}

void BotPlayer::settle_last_shot(engine::World& world) {
  const int left = remaining_target_count(world);
  shots_.back().hit = targets_before_ - left;
  shots_.back().left = left;
}

void BotPlayer::before_frame(engine::World& world) {
  // The bot plays like a player: its touches are scripted for the frame about to run.
  const long frame = world.time().frame_count() + 1;
  struct {
    engine::ScriptedInput& script;
    long frame;
    void press(engine::Vec2 p) { script.press(frame, p); }
    void move(engine::Vec2 p) { script.move(frame, p); }
    void release(engine::Vec2 p) { script.release(frame, p); }
  } input{script_, frame};
  const auto& screen = world.screen();
  auto at = [&](float x) {
    return engine::Vec2{x * static_cast<float>(screen.width),
                        kPressHeight * static_cast<float>(screen.height)};
  };
  ++phase_frames_;
  switch (phase_) {
    case Phase::Waiting:
    case Phase::Released:
      if (ready_frames_ < 2 || outcome_ != Outcome::Playing) return;
      if (phase_ == Phase::Released) settle_last_shot(world);
      plan(world);
      input.press(at(pointer_x_));
      phase_ = Phase::Pressed;
      phase_frames_ = 0;
      return;
    case Phase::Pressed:
      phase_ = Phase::Dragging;
      phase_frames_ = 0;
      [[fallthrough]];
    case Phase::Dragging: {
      BallMovement* ball = BallMovement::instance.get();
      float remaining = target_heading_ - ball_heading(world);
      float per_width = ball ? BallMovement::TurnDegrees(1, ball->rotationSpeed) : 0;
      if (std::abs(remaining) < kAimTolerance || per_width <= 0 || phase_frames_ > kMaxDragFrames) {
        phase_ = Phase::Holding;  // one still frame: the path is rebuilt at the final heading
        return;
      }
      float dx = std::clamp(-remaining / per_width, -kMaxDragStep, kMaxDragStep);
      pointer_x_ = std::clamp(pointer_x_ + dx, 0.0f, 1.0f);
      input.move(at(pointer_x_));
      return;
    }
    case Phase::Holding:
      input.release(at(pointer_x_));
      phase_ = Phase::Released;
      phase_frames_ = 0;
      ready_frames_ = 0;
      return;
  }
}

void BotPlayer::after_frame(engine::World& world) {
  if (UIPanels* hud = UIPanels::instance.get()) {
    Outcome seen = hud->LevelCompleteShowing() ? Outcome::Complete
                   : hud->LevelFailShowing()   ? Outcome::Failed
                                               : Outcome::Playing;
    if (seen != Outcome::Playing && outcome_ == Outcome::Playing) {
      outcome_ = seen;
      if (!shots_.empty() && shots_.back().hit < 0) settle_last_shot(world);
    }
  }
  bool idle = phase_ == Phase::Waiting || phase_ == Phase::Released;
  ready_frames_ = idle && ready(world) ? ready_frames_ + 1 : 0;
}

void BotPlayer::step(engine::World& world, float dt) {
  before_frame(world);
  script_.apply(world.time().frame_count() + 1, world.input());
  world.step(dt);
  after_frame(world);
}

}  // namespace app
