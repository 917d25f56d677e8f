/*
 * Scales the panel's object with tweens; without a tuning asset they run on the tween library's
 * own default easing.
 */
#include "flow/panel_ui.h"

#include "game/corvaro_settings.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"

namespace {

engine::Tween Eased(engine::Tween tween) {
  if (const CorvaroSettings* tuning = CorvaroSettings::corvaroSettings())
    tween.ease(tuning->EaseCurve());
  return tween;
}

}  // namespace

void PanelUI::on_enable() {
  transform().set_local_scale({0, 0, 0});
  Eased(engine::tween_scale(game_object(), {1, 1, 1}, AnimDuration));
}

void PanelUI::Close() {
  // The completion callback tests this Ref because the panel's object may be gone by the time the
  // tween ends.
  engine::Ref<engine::GameObject> panel = game_object();
  Eased(engine::tween_scale(game_object(), {0, 0, 0}, AnimDuration)).on_complete([panel] {
    if (panel) panel->set_active(false);
  });
}
