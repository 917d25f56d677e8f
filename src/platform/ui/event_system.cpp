#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"

namespace engine {
namespace {

EventSystem* g_acting = nullptr;

struct Candidate {
  int sort_order;
  int draw_index;
  InterfaceHit hit;
};

void collect(const Transform& t, const Canvas* canvas, Vec2 point, int& draw_index,
             std::vector<Candidate>& out) {
  const GameObject& object = t.game_object();
  if (!object.active_self()) return;
  if (const Canvas* own = object.get_component<Canvas>(); own && own->enabled()) canvas = own;
  ++draw_index;
  if (canvas) {
    for (const auto& component : object.components()) {
      auto* g = dynamic_cast<const Graphic*>(component.get());
      if (!g || g->removed() || !g->enabled() || !g->raycast_target) continue;
      auto* rect = object.get_component<RectTransform>();
      if (!rect || !rect->screen_rect().contains(point)) continue;
      if (CanvasGroup::raycasts_blocked(object)) continue;
      if (!RectMask::visible_at(object, point)) continue;
      out.push_back(
          {canvas->sort_order, draw_index, {const_cast<GameObject*>(&object), object.layer()}});
      break;
    }
  }
  for (const Transform* child : t.children()) collect(*child, canvas, point, draw_index, out);
}

// An enabled canvas nested in another belongs to the outer one's walk.
bool nested(const Canvas& canvas) {
  for (const Transform* t = canvas.transform().parent(); t; t = t->parent())
    if (const Canvas* outer = t->game_object().get_component<Canvas>(); outer && outer->enabled())
      return true;
  return false;
}

// The canvas's place in a walk of the whole scene: sibling indices from the root down.
void hierarchy_path(const Canvas& canvas, std::vector<int>& path) {
  path.clear();
  for (const Transform* t = &canvas.transform(); t; t = t->parent())
    path.push_back(t->sibling_index());
  std::reverse(path.begin(), path.end());
}

PointerHandler* handler_for(GameObject* object) {
  for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->game_object().components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->is_active_and_enabled())
        return h;
  }
  return nullptr;
}

GameObject* handler_object(GameObject* object) {
  PointerHandler* h = handler_for(object);
  return h ? &dynamic_cast<Component*>(h)->game_object() : nullptr;
}

}  // namespace

void EventSystem::raycast(World& world, Vec2 screen_point, std::vector<InterfaceHit>& hits) {
  // Asked every frame (is the pointer over the interface?): the buffer is kept between calls.
  static std::vector<Candidate> candidates;
  candidates.clear();
  // Only what lies under a canvas can be hit: walk the outermost canvases in scene order, as a
  // walk of the whole scene would meet them, and leave the rest of the scene (the targets) alone.
  static std::vector<const Canvas*> roots;
  static std::vector<std::vector<int>> paths;  // by slot, reused
  static std::vector<size_t> order;
  roots.clear();
  order.clear();
  for (const Canvas* canvas : Canvas::live()) {
    if (&canvas->world() != &world || nested(*canvas)) continue;
    if (paths.size() == roots.size()) paths.emplace_back();
    hierarchy_path(*canvas, paths[roots.size()]);
    order.push_back(roots.size());
    roots.push_back(canvas);
  }
  std::sort(order.begin(), order.end(), [](size_t a, size_t b) { return paths[a] < paths[b]; });
  int draw_index = 0;
  for (size_t slot : order)
    collect(roots[slot]->transform(), nullptr, screen_point, draw_index, candidates);
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    return a.sort_order != b.sort_order ? a.sort_order > b.sort_order : a.draw_index > b.draw_index;
  });
  hits.clear();
  for (const Candidate& c : candidates) hits.push_back(c.hit);
}

std::vector<InterfaceHit> EventSystem::raycast(World& world, Vec2 screen_point) {
  std::vector<InterfaceHit> hits;
  raycast(world, screen_point, hits);
  return hits;
}

bool EventSystem::takes_press_at(World& world, const GameObject& object, Vec2 screen_point) {
  thread_local std::vector<InterfaceHit> hits;  // asked every frame by a field on screen
  raycast(world, screen_point, hits);
  return !hits.empty() && handler_object(hits.front().object) == &object;
}

void EventSystem::cancel_press() {
  if (!g_acting) return;
  GameObject* pressed = g_acting->pressed_.get();
  g_acting->pressed_.reset();
  if (PointerHandler* h = handler_for(pressed)) h->on_pointer_up();
}

void EventSystem::on_enable() {
  if (!g_acting) g_acting = this;
}

void EventSystem::on_disable() {
  if (g_acting == this) g_acting = nullptr;
}

void EventSystem::on_update() {
  if (!g_acting) g_acting = this;
  if (g_acting != this) return;
  const Input& input = world().input();
  if (!input.pointer_down() && !input.pointer_up()) return;
  raycast(world(), input.pointer_position(), hits_);
  GameObject* top = hits_.empty() ? nullptr : hits_.front().object;
  if (input.pointer_down()) {
    pressed_ = handler_object(top);
    if (PointerHandler* h = handler_for(pressed_.get())) h->on_pointer_down();
  }
  if (input.pointer_up()) {
    GameObject* pressed = pressed_.get();
    pressed_.reset();
    PointerHandler* h = handler_for(pressed);
    if (!h) return;
    h->on_pointer_up();
    // The release may have removed or disabled it; click only a handler still there.
    if (pressed && handler_object(top) == pressed && handler_for(pressed) == h)
      h->on_pointer_click();
  }
}

}  // namespace engine
