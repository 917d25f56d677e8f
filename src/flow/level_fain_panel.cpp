/*
 * Reveals the panel step by step on its first showing and at once on later ones. on_start sets
 * revealed_ and runs Reveal; on_enable acts only when that flag is set, which relies on the first
 * on_enable coming before on_start.
 */
#include "flow/level_fain_panel.h"

#include "platform/tween/tween.h"

namespace {
constexpr float kFadeSeconds = 0.5f;
constexpr float kButtonStep = 0.5f;
}  // namespace

void LevelFainPanel::on_start() {
  revealed_ = true;
  start_routine(Reveal());
}

void LevelFainPanel::on_enable() {
  // A later showing comes up complete, also when the first reveal was cut short by hiding.
  if (revealed_) ShowRevealed();
}

engine::Routine LevelFainPanel::Reveal() {
  engine::tween_value(*this, 0.0f, 1.0f, kFadeSeconds).on_update([group = canvasGroup](float a) {
    if (group) group->alpha = a;
  });
  // The fade runs alongside these waits: the first button appears at about 0.5 s, as the fade
  // ends, and the retry button at about 1 s.
  co_await engine::wait_seconds(kButtonStep);
  if (adsButton) adsButton->set_active(true);
  co_await engine::wait_seconds(kButtonStep);
  if (retryButton) retryButton->set_active(true);
}

void LevelFainPanel::ShowRevealed() {
  if (canvasGroup) canvasGroup->alpha = 1;
  if (adsButton) adsButton->set_active(true);
  if (retryButton) retryButton->set_active(true);
}
