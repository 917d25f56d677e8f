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
constexpr float kGap = 1;  // pixels between a button's edge and its face
// A caption's width per letter, in font sizes (a bold sans-serif's average, with room).
constexpr float kLetterWidth = 0.6f;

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
    // The face is a little smaller than the button, so buttons one below the other read
    // as separate ones; it takes the pointer for the button above it.
    GameObject& face = world_.create_object("Face", &object.transform());
    face.set_layer(Layers::kUI);
    auto& face_rect = face.add_component<RectTransform>();
    face_rect.stretch();
    face_rect.size_delta = {-2 * kGap, -2 * kGap};
    face.add_component<Image>().color = kFace;
    s.clicks = std::make_shared<int>(0);
    object.add_component<Button>().on_click.add([clicks = s.clicks] { ++*clicks; });
    GameObject& text = world_.create_object("Caption", &face.transform());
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
  cursor_ = {0, 0};
}

void DebugGui::begin_area(Vec2 top_left) {
  cursor_ = top_left;
}

bool DebugGui::button(std::string_view label, Vec2 size) {
  if (!root_) begin();
  Slot& s = slot(used_++);
  s.object->set_active(true);
  s.rect->size_delta = size;
  s.rect->anchored_position = {cursor_.x, -cursor_.y};
  cursor_.y += size.y;
  if (s.caption->text != label) {
    s.caption->text = std::string(label);
    s.object->set_name("Debug Button " + s.caption->text);
  }
  // As large as fits the button's height and, letter by letter, its width (end() makes the
  // captions of a pass one size).
  const float letters = static_cast<float>(std::max<size_t>(1, label.size()));
  s.caption->font_size =
      std::max(8.0f, std::min(size.y * 0.45f, (size.x - 8 * kGap) / (letters * kLetterWidth)));
  const bool clicked = *s.clicks > 0;
  if (clicked) --*s.clicks;
  return clicked;
}

void DebugGui::end() {
  float font_size = 0;
  for (size_t i = 0; i < used_ && i < slots_.size(); ++i)
    if (slots_[i].caption)
      font_size =
          i == 0 ? slots_[i].caption->font_size : std::min(font_size, slots_[i].caption->font_size);
  for (size_t i = 0; i < used_ && i < slots_.size(); ++i)
    if (slots_[i].caption) slots_[i].caption->font_size = font_size;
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
