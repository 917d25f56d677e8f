#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

// The one toast of the game, held by the settings object: a message that fades in over 1 s,
// stays 2 s and fades out over 1 s. The toast box is the parent object of text; this component
// sits on an object above the box so that its scheduled "Hide" runs while the box is hidden.
class Toast : public engine::Component {
 public:
  engine::Ref<engine::Text> text;
  engine::Ref<engine::CanvasGroup> canvasGroup;

  // The settings object's toast; nullptr when there is no settings object.
  static Toast* toast();

  // Shows message. A later call replaces the text at once; no step cancels an earlier one.
  void Show(const std::string& message);

  void on_start() override;
  const engine::MethodTable* schedulable_methods() const override;

 private:
  void Hide();
  engine::GameObject* Box() const;
};
