/*
 * Fades a message in and out through a chain: Show's tween schedules Hide on completion, and
 * Hide's tween deactivates the box when it ends. The box starts hidden.
 */
#include "flow/toast.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "profile/game_settings.h"

namespace {
constexpr float kFadeSeconds = 1.0f;
constexpr float kShownSeconds = 2.0f;
}  // namespace

Toast* Toast::toast() {
  GameSettings* settings = GameSettings::gameSettings.get();
  // Also nullptr when the settings object holds no toast, so callers must test the result.
  return settings ? settings->toast.get() : nullptr;
}

const engine::MethodTable* Toast::schedulable_methods() const {
  // The key must match the name Show passes to invoke.
  static const auto table = engine::MethodTable::of<Toast>({{"Hide", &Toast::Hide}});
  return &table;
}

engine::GameObject* Toast::Box() const {
  engine::Transform* box = text ? text->transform().parent() : nullptr;
  return box ? &box->game_object() : nullptr;
}

void Toast::on_start() {
  if (engine::GameObject* box = Box()) box->set_active(false);
}

void Toast::Show(const std::string& message) {
  if (text) text->text = message;
  // The box is activated before the fade, since an inactive box would not show it.
  if (engine::GameObject* box = Box()) box->set_active(true);
  engine::tween_value(*this, 0.0f, 1.0f, kFadeSeconds)
      .on_update([group = canvasGroup](float alpha) {
        if (group) group->alpha = alpha;
      })
      .on_complete([this] { invoke("Hide", kShownSeconds); });
}

void Toast::Hide() {
  engine::tween_value(*this, 1.0f, 0.0f, kFadeSeconds)
      .on_update([group = canvasGroup](float alpha) {
        if (group) group->alpha = alpha;
      })
      .on_complete([this] {
        // Hidden only after the fade-out, and looked up afresh because text may have gone
        // meanwhile.
        if (engine::GameObject* box = Box()) box->set_active(false);
      });
}
