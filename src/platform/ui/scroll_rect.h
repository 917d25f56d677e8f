#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

namespace engine {

// A vertical list that the pointer drags: the content (a child taller than this viewport, its
// top at the viewport's top) follows a press that starts inside the viewport, once it has moved
// further than a small threshold; from then on the press no longer clicks what it started on.
// A mouse wheel turned over the viewport scrolls it too. The content never scrolls past its
// ends. Put a RectMask beside it to clip the content.
class ScrollRect : public Component {
 public:
  Ref<RectTransform> content;
  // Screen pixels the pointer may move before a press becomes a drag.
  float drag_threshold = 12;
  // Canvas units one wheel notch scrolls.
  float wheel_step = 120;

  // How far the content is scrolled down, canvas units from the top, and its bounds.
  float scroll_offset() const;
  float max_offset() const;
  void set_scroll_offset(float offset);

  void on_update() override;
  void on_disable() override;

 private:
  bool tracking_ = false;
  bool dragging_ = false;
  float press_y_ = 0;       // screen pixels
  float press_offset_ = 0;  // canvas units
};

}  // namespace engine
