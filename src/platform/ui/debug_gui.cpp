#include "platform/ui/debug_gui.h"

#include <algorithm>
#include <string>

#include "platform/core/layers.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace engine {
namespace {

// Above the game's screens, below a full-screen ad.
constexpr int kSortOrder = 900;
constexpr Color kFace{0.12f, 0.13f, 0.18f, 0.82f};
constexpr Color kInk{1, 1, 1, 1};

}  // namespace

void DebugGui::ensure_root() {
  if (root_ && canvas_) return;
  GameObject& root = world_.create_object("Debug GUI");
  root.set_layer(Layers::kUI);
  world_.keep_across_loads(root);
  canvas_ = root.add_component<Canvas>();
  canvas_->sort_order = kSortOrder;
  root.add_component<RectTransform>().stretch();
  root_ = root;
  slots_.clear();
}

DebugGui::Slot& DebugGui::slot(size_t index) {
  while (slots_.size() <= index) {
    GameObject& object = world_.create_object("Debug Button", &root_->transform());
    object.set_layer(Layers::kUI);
    Slot s;
    s.rect = object.add_component<RectTransform>();
    s.rect->set_anchors({0, 1}, {0, 1});
    s.rect->pivot = {0, 1};
    Image& face = object.add_component<Image>();
    face.color = kFace;
    s.clicks = std::make_shared<int>(0);
    object.add_component<Button>().on_click.add([clicks = s.clicks] { ++*clicks; });
    GameObject& text = world_.create_object("Caption", &object.transform());
    text.set_layer(Layers::kUI);
    text.add_component<RectTransform>().stretch();
    s.caption = text.add_component<Text>();
    s.caption->color = kInk;
    s.object = object;
    slots_.push_back(std::move(s));
  }
  return slots_[index];
}

void DebugGui::begin() {
  ensure_root();
  // One canvas unit is one screen pixel, whatever the screen.
  const Screen& screen = world_.screen();
  canvas_->reference_resolution = {static_cast<float>(std::max(1, screen.width)),
                                   static_cast<float>(std::max(1, screen.height))};
  used_ = 0;
  cursor_ = 0;
}

bool DebugGui::button(std::string_view label, Vec2 size) {
  if (!root_) begin();
  Slot& s = slot(used_++);
  s.object->set_active(true);
  s.rect->size_delta = size;
  s.rect->anchored_position = {0, -cursor_};
  cursor_ += size.y;
  if (s.caption->text != label) {
    s.caption->text = std::string(label);
    s.object->set_name("Debug Button " + s.caption->text);
  }
  s.caption->font_size = std::max(8.0f, size.y * 0.45f);
  const bool clicked = *s.clicks > 0;
  if (clicked) --*s.clicks;
  return clicked;
}

void DebugGui::end() {
  for (size_t i = used_; i < slots_.size(); ++i)
    if (slots_[i].object) {
      slots_[i].object->set_active(false);
      *slots_[i].clicks = 0;
    }
}

GameObject* DebugGui::find(std::string_view label) const {
  for (size_t i = 0; i < used_ && i < slots_.size(); ++i)
    if (slots_[i].caption && slots_[i].caption->text == label) return slots_[i].object.get();
  return nullptr;
}

}  // namespace engine
