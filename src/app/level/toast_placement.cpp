#include "app/level/toast_placement.h"

#include <vector>

#include "flow/click_animation.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/debug_gui.h"
#include "platform/ui/input_field.h"

namespace {

// Heights of the box's centre above the screen's bottom, canvas units, in order of preference:
// low over the screen (above the banner's strip and the development buttons), then high, then
// the middle, then just above the strip.
constexpr float kPlaces[] = {440, 1480, 960, 250};

bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool Below(const engine::Transform& t, const engine::Transform& root) {
  for (const engine::Transform* p = &t; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

}  // namespace

void ToastPlacement::on_update() {
  if (!box || !box->game_object().active_in_hierarchy()) return;
  const engine::Screen& screen = world().screen();
  const float screen_area = static_cast<float>(screen.width) * static_cast<float>(screen.height);
  // What the player may press: buttons, fields and items, but not a full-screen closer behind
  // a panel.
  std::vector<engine::Rect> controls;
  auto add = [&](const engine::Component& control) {
    if (!control.enabled() || !control.game_object().active_in_hierarchy()) return;
    if (Below(control.transform(), transform())) return;
    const auto* rect = control.game_object().get_component<engine::RectTransform>();
    if (!rect) return;
    const engine::Rect r = rect->screen_rect();
    if (r.size().x * r.size().y > screen_area * 0.5f) return;
    controls.push_back(r);
  };
  for (const ClickAnimation* c : world().find_components<ClickAnimation>()) add(*c);
  for (const engine::Button* b : world().find_components<engine::Button>()) add(*b);
  for (const engine::InputField* f : world().find_components<engine::InputField>()) add(*f);
  for (std::string_view name : {"Interstitial", "Video"})
    if (const engine::GameObject* b = world().debug_overlay().find(name))
      if (const auto* rect = b->get_component<engine::RectTransform>())
        controls.push_back(rect->screen_rect());

  const engine::Vec2 resting = box->anchored_position;
  for (float place : kPlaces) {
    box->anchored_position.y = place;
    const engine::Rect r = box->screen_rect();
    bool free = true;
    for (const engine::Rect& c : controls) free = free && !Overlaps(r, c);
    if (free) return;
  }
  box->anchored_position = resting;  // nowhere free: it stays where it was
}
