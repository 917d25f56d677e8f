#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

struct Rect {
  Vec2 min{0, 0};
  Vec2 max{0, 0};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
};

// The layout rectangle of an interface element, in its parent element's frame: anchors (0..1 of
// the parent), a pivot (0..1 of itself), a size added to the anchored span, and the pivot's
// offset from the anchor point. The object's local scale scales the element about its pivot.
class RectTransform : public Component {
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size_delta{100, 100};
  Vec2 anchored_position{0, 0};

  // The laid-out size in canvas units (before any scale).
  Vec2 rect_size() const;
  // The rectangle in screen pixels, origin bottom-left, with every scale on the way applied.
  Rect screen_rect() const;

  void set_anchors(Vec2 min, Vec2 max) {
    anchor_min = min;
    anchor_max = max;
  }
  void stretch() {  // fill the parent
    set_anchors({0, 0}, {1, 1});
    size_delta = {0, 0};
    anchored_position = {0, 0};
  }

 private:
  // The element's frame: origin at its pivot. Maps a point of this frame to screen pixels.
  struct Frame {
    Vec2 origin;  // screen position of the pivot
    Vec2 scale;   // screen pixels per local unit
  };
  Frame frame(Vec2* size_out) const;
};

}  // namespace engine
