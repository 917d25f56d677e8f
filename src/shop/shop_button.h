#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"

// The menu's shop button: it shows the live picture of the ball in use, and follows a change
// made in the shop within a quarter of a second.
class ShopButton : public engine::Component {
 public:
  engine::Ref<engine::RawImage> currentBallImage;

  void on_start() override;
  const engine::MethodTable* schedulable_methods() const override;

 private:
  void UpdateImage();
};
