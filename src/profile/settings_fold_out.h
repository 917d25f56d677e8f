#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

// The settings fold-out: a button that turns, and below it the sound, music and vibration
// switches, which show and hide as the fold-out grows and shrinks. Each switch's icon is
// coloured by the stored switch it stands for. It sits on the settings object, which starts
// it closed a second into the game.
class SettingsFoldOut : public engine::Component {
 public:
  static constexpr engine::Color ColorOn{1, 1, 1, 1};
  static constexpr engine::Color ColorOff{1, 1, 1, 0.3f};

  // --- Designer fields ---
  float animDuration = 0.25f;  // seconds
  float animRotation = 180;    // degrees the fold-out's button turns to when open
  // The fold-out: child 0 is the button that turns, children 1 onward the switch icons.
  engine::Ref<engine::RectTransform> settingsParentRect;
  bool showingSettings = false;  // open or opening
  bool animating = false;        // a fold-out animation runs
  engine::Ref<engine::Image> soundButton;
  engine::Ref<engine::Image> musicButton;
  engine::Ref<engine::Image> vibrateButton;

  // --- Controls: each switch flips its stored flag and recolours the icons ---
  void Sounds();
  void Music();
  void Vibrate();
  void ShowHideSettings();

  // Closed with its icons hidden, 100 x 100, each icon coloured by its switch.
  void StartClosed();

 private:
  void SetImages();
  void ShowIcons(bool show);
  void AnimationEnd();
};
