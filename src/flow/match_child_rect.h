#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

// A frame that keeps its size equal to its first child's size plus a margin, every frame
// (sizes are the rectangles' own size settings, not their laid-out sizes).
class MatchChildRect : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> thisRect;
  engine::Ref<engine::RectTransform> childRect;
  engine::Vec2 offset{40, 20};

  void on_update() override;
};
