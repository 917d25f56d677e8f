#pragma once

#include <string>

#include "platform/core/game_object.h"
#include "platform/render/assets.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace engine {
class World;
}

namespace engine::ui {

// Building blocks of interface objects made in code. Each sits on the layer "UI" (so the
// pointer-over-interface test sees it) and carries a layout rectangle; positions and sizes are
// canvas units.
struct Layout {
  Vec2 anchor{0.5f, 0.5f};
  Vec2 position{0, 0};
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};
};

// A canvas filling the screen (or its parent), drawn in `sort_order`.
GameObject& canvas(World& world, const std::string& name, int sort_order,
                   Transform* parent = nullptr);
// An element placed by `layout` in its parent.
GameObject& element(World& world, const std::string& name, Transform& parent, const Layout& layout);
// An element that fills its parent.
GameObject& stretched(World& world, const std::string& name, Transform& parent);

Image& image(GameObject& object, Color color, SpritePtr sprite = nullptr, bool rounded = false,
             bool raycast_target = true);
template <class TextType = Text>
TextType& label(GameObject& object, const std::string& text, float font_size,
                Color color = {1, 1, 1, 1}, const std::string& font = "body",
                TextAlignment alignment = TextAlignment::Center) {
  auto& t = object.add_component<TextType>();
  t.text = text;
  t.font_size = font_size;
  t.color = color;
  t.font = font;
  t.alignment = alignment;
  return t;
}

}  // namespace engine::ui
