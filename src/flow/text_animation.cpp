/*
 * Starts one endless ping-pong tween per spacing; the two share a helper and differ only in the
 * member pointer, target and duration.
 */
#include "flow/text_animation.h"

#include "game/corvaro_settings.h"
#include "platform/tween/tween.h"

namespace {

// Out to `to` and back, for ever; each update writes the spacing the member points at.
void Breathe(TextAnimation& owner, engine::Ref<engine::RichText> label,
             float engine::RichText::*spacing, float to, float seconds) {
  if (seconds <= 0 || !label) return;
  // The swing starts from the label's present spacing, so the authored value is one end and the
  // target the other.
  auto tween = engine::tween_value(owner, label.get()->*spacing, to, seconds)
                   .loops(engine::kForever, engine::LoopMode::PingPong);
  if (const CorvaroSettings* tuning = CorvaroSettings::corvaroSettings())
    tween.ease(tuning->EaseCurve());
  tween.on_update([label, spacing](float value) {
    // The label can go while the endless tween still runs.
    if (label) label.get()->*spacing = value;
  });
}

}  // namespace

void TextAnimation::on_start() {
  Breathe(*this, textMesh, &engine::RichText::line_spacing, lineAnimValue, lineAnimDuration);
  Breathe(*this, textMesh, &engine::RichText::character_spacing, characterAnimValue,
          characterAnimDuration);
}
