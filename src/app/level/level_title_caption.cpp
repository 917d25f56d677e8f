/*
 * Hides its own object at once when there is no text to show; otherwise a delayed tween fades the
 * label and then deactivates the object.
 */
#include "app/level/level_title_caption.h"

#include "platform/core/game_object.h"
#include "platform/tween/tween.h"

namespace app {

void LevelTitleCaption::on_start() {
  if (!label || label->text.empty()) {
    game_object().set_active(false);
    return;
  }
  const float opaque = label->color.a;
  engine::Ref<engine::GameObject> caption = game_object();
  // Waits 2.0 - 0.8 = 1.2 seconds, then fades from the label's own alpha for 0.8, ending at 2
  // seconds.
  engine::tween_value(*this, opaque, 0, FadeSeconds)
      .delay(ShownSeconds - FadeSeconds)
      .on_update([text = label](float alpha) {
        if (text) text->color.a = alpha;
      })
      .on_complete([caption] {
        if (caption) caption->set_active(false);
      });
}

}  // namespace app
