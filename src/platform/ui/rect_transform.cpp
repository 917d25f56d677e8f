/*
 * Works out where an element lies on screen by walking up its layout ancestors. frame() calls
 * itself on the nearest ancestor with a RectTransform, then places this element's pivot in that
 * frame and multiplies the scales. Nothing is cached, so each call sees the current anchors, sizes
 * and scales. rect_size() and screen_rect() both read their result from it.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/scene/world.h"
#include "platform/ui/canvas.h"

namespace engine {
namespace {

// A canvas lays its children out from its bottom-left corner; other elements from their pivot.
Vec2 effective_pivot(const RectTransform& rect) {
  return rect.game_object().get_component<Canvas>() ? Vec2(0, 0) : rect.pivot;
}

const RectTransform* parent_rect(const RectTransform& rect) {
  for (Transform* t = rect.transform().parent(); t; t = t->parent())
    if (auto* r = t->game_object().get_component<RectTransform>()) return r;
  return nullptr;
}

}  // namespace

RectTransform::Frame RectTransform::frame(Vec2* size_out) const {
  if (const Canvas* canvas = game_object().get_component<Canvas>(); canvas && !parent_rect(*this)) {
    *size_out = canvas->size();
    float s = canvas->scale_factor();
    return {{0, 0}, {s, s}};
  }
  const RectTransform* parent = parent_rect(*this);
  // With no layout rectangle above, the parent is the whole screen in pixels, with its origin at
  // the bottom-left corner.
  Frame parent_frame{{0, 0}, {1, 1}};
  Vec2 parent_size{static_cast<float>(world().screen().width),
                   static_cast<float>(world().screen().height)};
  Vec2 parent_pivot{0, 0};
  if (parent) {
    parent_frame = parent->frame(&parent_size);
    parent_pivot = effective_pivot(*parent);
  }
  Vec2 parent_min = -parent_pivot * parent_size;
  Vec2 anchor_lo = parent_min + anchor_min * parent_size;
  Vec2 anchor_hi = parent_min + anchor_max * parent_size;
  *size_out = (anchor_hi - anchor_lo) + size_delta;
  // In a parent 200 wide with pivot 0.5, anchors 0 and 1 lie at -100 and 100. A size_delta of -20
  // gives a width of 180, and pivot 0.5 lands at 0, leaving 10 free on each side.
  Vec2 pivot_position = anchor_lo + (anchor_hi - anchor_lo) * pivot + anchored_position;
  Vec3 scale = transform().local_scale();
  return {parent_frame.origin + parent_frame.scale * pivot_position,
          parent_frame.scale * Vec2(scale.x, scale.y)};
}

Vec2 RectTransform::rect_size() const {
  Vec2 size;
  frame(&size);
  return size;
}

Rect RectTransform::screen_rect() const {
  Vec2 size;
  Frame f = frame(&size);
  Vec2 pivot_eff = effective_pivot(*this);
  Vec2 a = f.origin + f.scale * (-pivot_eff * size);
  Vec2 b = f.origin + f.scale * ((Vec2(1) - pivot_eff) * size);
  // A negative scale swaps the two corners, so they are put in order again.
  return {glm::min(a, b), glm::max(a, b)};
}

}  // namespace engine
