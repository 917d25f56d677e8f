/*
 * Turns pointer events on an element into a scale change and a run of its listeners. Press and
 * click can both lead to Dispatch, and clickOnDown decides which of them does, so a press followed
 * by a click runs the listeners once. Dispatch runs event first, then the listener set through
 * AddListener, then the click sound.
 */
#include "flow/click_animation.h"

#include <exception>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "profile/game_settings.h"
#include "profile/sounds_manager.h"

void ClickAnimation::AddListener(std::function<void()> call) {
  codeListener_ = std::move(call);
}

void ClickAnimation::SetScale(float scale) {
  transform().set_local_scale({scale, scale, scale});
}

void ClickAnimation::on_pointer_down() {
  if (!doNotNeedScale) SetScale(downScale);
  if (clickOnDown) Dispatch();
}

void ClickAnimation::on_pointer_click() {
  SetScale(1);
  if (!clickOnDown) Dispatch();
}

void ClickAnimation::on_pointer_up() {
  SetScale(1);
}

void ClickAnimation::Dispatch() {
  // An action may remove this element (a scene load outside a frame takes effect at once):
  // everything needed afterwards is taken first.
  const engine::Ref<ClickAnimation> self = this;
  const std::function<void()> code = codeListener_;
  const std::string name = game_object().name();
  try {
    event.invoke();
    // If event removed this element, the copied listener is not run; the sound below still plays,
    // as it needs no member.
    if (self && code) code();
  } catch (const std::exception& error) {
    engine::Log::error("click on \"" + name + "\" failed: " + error.what());
    return;
  }
  GameSettings* settings = GameSettings::gameSettings.get();
  if (SoundsManager* sounds = settings ? settings->soundsManager.get() : nullptr)
    sounds->PlayClickSound();
}
