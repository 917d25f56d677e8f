#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

// Keeps the toast box off every control the player may have to press: while the box shows, it
// takes the first of a few places over the screen that covers no button, field or list item
// (a panel opened under a toast left from before sends the toast elsewhere at once).
class ToastPlacement : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> box;

  void on_update() override;
};
