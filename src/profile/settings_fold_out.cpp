/*
 * Flips the stored switches, colours their icons and animates the fold-out open and closed. A
 * switch press writes the new value first and then repaints all three icons from the stored
 * values. ShowHideSettings starts two tweens of equal length, one for the button's angle and one
 * for the height; the end of the height tween calls AnimationEnd, which lets the next press
 * through.
 */
#include "profile/settings_fold_out.h"

#include "game/corvaro_settings.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "profile/game_settings.h"

void SettingsFoldOut::Sounds() {
  GameSettings::SoundsStatus(!GameSettings::SoundsStatus());
  SetImages();
}

void SettingsFoldOut::Music() {
  GameSettings::MusicStatus(!GameSettings::MusicStatus());
  SetImages();
}

void SettingsFoldOut::Vibrate() {
  GameSettings::VibrateStatus(!GameSettings::VibrateStatus());
  SetImages();
}

void SettingsFoldOut::StartClosed() {
  ShowIcons(false);
  if (settingsParentRect) settingsParentRect->size_delta = {100, 100};
  SetImages();
}

void SettingsFoldOut::SetImages() {
  auto paint = [](const engine::Ref<engine::Image>& icon, bool on) {
    if (icon) icon->color = on ? ColorOn : ColorOff;
  };
  paint(soundButton, GameSettings::SoundsStatus());
  paint(musicButton, GameSettings::MusicStatus());
  paint(vibrateButton, GameSettings::VibrateStatus());
}

void SettingsFoldOut::ShowIcons(bool show) {
  if (!settingsParentRect) return;
  const engine::Transform& fold_out = settingsParentRect->transform();
  // Starts at 1 because child 0 is the button, which has to stay visible to open the fold-out
  // again.
  for (int i = 1; i < fold_out.child_count(); ++i) fold_out.child(i).game_object().set_active(show);
}

void SettingsFoldOut::ShowHideSettings() {
  if (animating) return;
  // Checked before animating is set: with no tween to end, the flag would stay on and block every
  // later press.
  if (!settingsParentRect || settingsParentRect->transform().child_count() == 0) {
    engine::Log::error("GameSettings: the settings fold-out has no rectangle with a button");
    return;
  }
  animating = true;
  showingSettings = !showingSettings;
  // Icons appear before the fold-out grows. On closing they stay until AnimationEnd, so they
  // remain visible while it shrinks.
  if (showingSettings) ShowIcons(true);

  engine::Ref<engine::GameObject> button = settingsParentRect->transform().child(0).game_object();
  auto turn = engine::tween_value(*this, button->transform().euler_angles().z,
                                  showingSettings ? animRotation : 0.0f, animDuration);
  if (auto tuning = CorvaroSettings::corvaroSettings()) turn.ease(tuning->EaseCurve());
  turn.on_update([button](float angle) {
    if (button) button->transform().set_euler_angles({0, 0, angle});
  });

  // Captured by value and tested at each step, as the rectangle may be gone before the tween ends.
  engine::Ref<engine::RectTransform> rect = settingsParentRect;
  engine::tween_value(*this, rect->size_delta.y, showingSettings ? 400.0f : 100.0f, animDuration)
      .on_update([rect](float height) {
        if (rect) rect->size_delta = {100, height};
      })
      .on_complete([this] { AnimationEnd(); });
}

void SettingsFoldOut::AnimationEnd() {
  animating = false;
  if (!showingSettings) ShowIcons(false);
}
