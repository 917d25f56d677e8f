#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class ColorObject;
class PathRayCasting;

// The container of a level's paint targets (its children). Keeps the hit list, referees the
// ball's way home after a flight, schedules the burst, begins the next aim at the next press
// and reports the level complete when no target is left.
class ColorObjectParent : public engine::Component {
 public:
  // Where the ball rests between shots.
  static constexpr engine::Vec3 BallHome{0, 0.05f, -0.562f};
  static constexpr float HomeEaseRate = 5;  // fraction of the way per second
  static constexpr float BurstDelay = 2;

  // The hit list: targets hit and not yet burst, in hit order; one hit twice is listed twice.
  std::vector<engine::Ref<engine::GameObject>> AllChilds;
  // The burst is armed: the next end of a flight schedules it.
  bool StartScalling = false;

  // Targets left: the container's child objects.
  int ChildCount() const;

  void ResetBallDestinationPos();
  void SetIntiallBallPos();
  // One frame of the ease home from `position`: the share dt x HomeEaseRate (at most all) of
  // the way to BallHome.
  static engine::Vec3 EaseHome(const engine::Vec3& position, float dt);
  // Empties the HUD's points note. Scheduled here by name after a burst, because the target
  // that ran the burst may be gone by then.
  void ClearAddedScoreText();
  static void ClearAddedScore();

  void on_update() override;
  const engine::MethodTable* schedulable_methods() const override;

 private:
  // The target the burst is given to: the first remaining child with a ColorObject.
  ColorObject* FindTarget() const;
  int PathSize() const;

  mutable engine::Ref<PathRayCasting> pathCache_;
};
