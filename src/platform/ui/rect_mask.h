#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace engine {

// Clips what its object's children draw, and the pointer hits they take, to the object's
// layout rectangle (a scrolling list's viewport).
class RectMask : public Component {
 public:
  // Whether a screen point is inside every live mask above `object` (its own included).
  static bool visible_at(const GameObject& object, Vec2 screen_point) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
      const GameObject& o = t->game_object();
      const auto* mask = o.get_component<RectMask>();
      if (!mask || !mask->enabled()) continue;
      const auto* rect = o.get_component<RectTransform>();
      if (rect && !rect->screen_rect().contains(screen_point)) return false;
    }
    return true;
  }
};

}  // namespace engine
