/*
 * Runs the round between shots, once per frame and in a fixed order. It first checks for a
 * finished level, then lets a press clear the old flight, then eases a ball whose flight is over
 * towards home and schedules an armed burst, and last resets the burst flags when the hit list is
 * empty. It shares the ball's point list and position counter with BallMovement, and AllChilds and
 * the flags with ColorObject.
 */
#include "game/color_object_parent.h"

#include <algorithm>

#include "flow/ui_panels.h"
#include "game/ball_movement.h"
#include "game/color_object.h"
#include "game/path_ray_casting.h"
#include "platform/core/transform.h"
#include "platform/scene/world.h"
#include "profile/game_settings.h"

const engine::MethodTable* ColorObjectParent::schedulable_methods() const {
  static const auto table = engine::MethodTable::of<ColorObjectParent>(
      {{"ClearAddedScoreText", &ColorObjectParent::ClearAddedScoreText}});
  return &table;
}

int ColorObjectParent::ChildCount() const {
  return transform().child_count();
}

void ColorObjectParent::ClearAddedScore() {
  if (UIPanels* hud = UIPanels::instance.get(); hud && hud->Addedscore) hud->Addedscore->text = "";
}

void ColorObjectParent::ClearAddedScoreText() {
  ClearAddedScore();
}

ColorObject* ColorObjectParent::FindTarget() const {
  for (engine::Transform* child : transform().children()) {
    engine::GameObject& object = child->game_object();
    // A burst target can still be among the children while its removal is pending, and a burst
    // scheduled on it could be lost with it.
    if (object.removal_pending() || !object.active_in_hierarchy()) continue;
    if (auto* target = object.get_component<ColorObject>()) return target;
  }
  return nullptr;
}

int ColorObjectParent::PathSize() const {
  // Asked twice a frame: the path found once is kept while it lives.
  if (!pathCache_ || !pathCache_->is_active_and_enabled())
    pathCache_ = world().find_component<PathRayCasting>();
  const PathRayCasting* path = pathCache_.get();
  return path ? static_cast<int>(path->linePositions->size()) : 0;
}

void ColorObjectParent::on_update() {
  UIPanels* hud = UIPanels::instance.get();
  if (ChildCount() == 0 && hud && !hud->LevelFailShowing()) hud->LevelComplete();

  BallMovement* ball = BallMovement::instance.get();
  if (!ball) return;
  const bool flightOver = ball->currentPos == PathSize();

  if (world().input().pointer_down() && ChildCount() > 0 && ball->controlUser && flightOver)
    ResetBallDestinationPos();

  // The emptiness test matters after a reset in this same frame: currentPos is then 0 and so is
  // the size of the cleared path, so the comparison alone would take the new aim for a finished
  // flight.
  if (!ball->destinationPoints->empty() && ball->currentPos == PathSize()) {
    SetIntiallBallPos();
    if (StartScalling) {
      if (ColorObject* target = FindTarget()) target->invoke("StartScalling", BurstDelay);
      // Lowered at once, because this branch runs on every frame of the ease home and would
      // otherwise schedule the burst again each time.
      StartScalling = false;
    }
  }

  if (AllChilds.empty()) {
    // A burst target that was not itself hit survives with startAnimating still raised; left so,
    // it would burst the next batch on its first hit, without the delay.
    if (ColorObject* target = FindTarget()) target->startAnimating = false;
    StartScalling = false;
  }
}

void ColorObjectParent::ResetBallDestinationPos() {
  BallMovement* ball = BallMovement::instance.get();
  if (!ball) return;
  ball->destinationPoints->clear();
  ball->currentPos = 0;
  ball->stopBall = false;
  // This runs in the frame of the press, possibly before the ball has judged that press: its
  // invalidInput may still speak of the one before. Ask about this press directly.
  if (!ball->invalidInput && !GameSettings::PointerOverUI()) ball->showPath = true;
}

void ColorObjectParent::SetIntiallBallPos() {
  BallMovement* ball = BallMovement::instance.get();
  if (!ball) return;
  engine::Transform& at = ball->transform();
  at.set_position(EaseHome(at.position(), world().time().delta_time()));
}

engine::Vec3 ColorObjectParent::EaseHome(const engine::Vec3& position, float dt) {
  // A frame of 0.02 s covers 0.1 of the remaining way; from 0.2 s up the share is clamped to 1, so
  // a slow frame lands on BallHome instead of passing it.
  return glm::mix(position, BallHome, std::clamp(dt * HomeEaseRate, 0.0f, 1.0f));
}
