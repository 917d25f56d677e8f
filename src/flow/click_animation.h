#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer_handler.h"

// Press feedback and dispatch for an interface element: it shrinks to 90 % while pressed and
// runs its listeners, then plays the click sound, on the press (clickOnDown) or on the click.
// A press released outside the element only restores the scale. A listener that throws fails
// the click: the error is logged and no sound plays.
class ClickAnimation : public engine::Component, public engine::PointerHandler {
 public:
  static constexpr float downScale = 0.9f;

  bool doNotNeedScale = false;
  bool clickOnDown = false;
  // The listeners set with the element, and those code adds to it directly.
  engine::ActionList event;

  // Replaces the listener that code added earlier through AddListener; event stays as it is.
  void AddListener(std::function<void()> call);

  void on_pointer_down() override;
  void on_pointer_up() override;
  void on_pointer_click() override;

 private:
  void Dispatch();
  void SetScale(float scale);

  std::function<void()> codeListener_;
};
