/*
 * Drives the scale with a value tween started from exactly one of the two lifecycle hooks, chosen
 * by onEnable.
 */
#include "flow/scale_on_start.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"

void ScaleOnStart::on_start() {
  if (!onEnable) Animate();
}

void ScaleOnStart::on_enable() {
  if (onEnable) Animate();
}

void ScaleOnStart::Animate() {
  // Set at once, so the element does not show at its old scale before the first update.
  transform().set_local_scale({0, 0, 0});
  const float seconds = overrideAnimationTime > 0 ? overrideAnimationTime : DefaultAnimationTime;
  engine::Ref<engine::GameObject> element = game_object();
  engine::tween_value(*this, 0.0f, 1.0f, seconds).on_update([element](float v) {
    if (element) element->transform().set_local_scale({v, v, v});
  });
}
