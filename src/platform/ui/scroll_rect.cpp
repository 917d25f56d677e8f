#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/event_system.h"

namespace engine {
namespace {

// Screen pixels per canvas unit along y at the content's place.
float pixels_per_unit(const RectTransform& content) {
  const float units = content.rect_size().y;
  const float pixels = content.screen_rect().size().y;
  return units > 0 && pixels > 0 ? pixels / units : 1.0f;
}

}  // namespace

float ScrollRect::scroll_offset() const {
  return content ? content->anchored_position.y : 0;
}

float ScrollRect::max_offset() const {
  const auto* viewport = game_object().get_component<RectTransform>();
  if (!content || !viewport) return 0;
  return std::max(0.0f, content->rect_size().y - viewport->rect_size().y);
}

void ScrollRect::set_scroll_offset(float offset) {
  if (!content) return;
  content->anchored_position.y = std::clamp(offset, 0.0f, max_offset());
}

void ScrollRect::on_disable() {
  tracking_ = dragging_ = false;
}

void ScrollRect::on_update() {
  const Input& input = world().input();
  const auto* viewport = game_object().get_component<RectTransform>();
  if (!content || !viewport) return;
  // A notch away from the user shows what is above: the content moves down.
  if (input.scroll_delta() != 0 && viewport->screen_rect().contains(input.pointer_position()))
    set_scroll_offset(scroll_offset() - input.scroll_delta() * wheel_step);
  if (input.pointer_down()) {
    tracking_ = viewport->screen_rect().contains(input.pointer_position());
    dragging_ = false;
    press_y_ = input.pointer_position().y;
    press_offset_ = scroll_offset();
  }
  if (tracking_ && input.pointer_held()) {
    const float moved = input.pointer_position().y - press_y_;
    if (!dragging_ && std::abs(moved) > drag_threshold) {
      dragging_ = true;
      // A drag is not a tap: the entry it began on is released without a click.
      EventSystem::cancel_press();
    }
    // Dragging up (positive y on screen) moves the content up: further down the list.
    if (dragging_) set_scroll_offset(press_offset_ + moved / pixels_per_unit(*content));
  }
  if (input.pointer_up()) tracking_ = dragging_ = false;
}

}  // namespace engine
