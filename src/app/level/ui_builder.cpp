#include "app/level/ui_builder.h"

#include "app/level/shipped_pictures.h"
#include "platform/core/layers.h"
#include "platform/scene/world.h"

namespace app::ui {

engine::GameObject& canvas(engine::World& world, const std::string& name, int sort_order,
                           engine::Transform* parent) {
  auto& object = world.create_object(name, parent);
  object.set_layer(engine::Layers::kUI);
  object.add_component<engine::Canvas>().sort_order = sort_order;
  object.add_component<engine::RectTransform>().stretch();
  return object;
}

engine::GameObject& element(engine::World& world, const std::string& name,
                            engine::Transform& parent, const Layout& layout) {
  auto& object = world.create_object(name, &parent);
  object.set_layer(engine::Layers::kUI);
  auto& rect = object.add_component<engine::RectTransform>();
  rect.set_anchors(layout.anchor, layout.anchor);
  rect.pivot = layout.pivot;
  rect.size_delta = layout.size;
  rect.anchored_position = layout.position;
  return object;
}

engine::GameObject& stretched(engine::World& world, const std::string& name,
                              engine::Transform& parent) {
  auto& object = world.create_object(name, &parent);
  object.set_layer(engine::Layers::kUI);
  object.add_component<engine::RectTransform>().stretch();
  return object;
}

engine::Image& image(engine::GameObject& object, engine::Color color, engine::SpritePtr sprite,
                     bool rounded, bool raycast_target) {
  auto& img = object.add_component<engine::Image>();
  img.color = color;
  img.sprite = std::move(sprite);
  img.rounded = rounded;
  img.raycast_target = raycast_target;
  return img;
}

engine::Button& button(engine::World& world, const std::string& name, engine::Transform& parent,
                       const Layout& layout, const std::string& caption, engine::Color color,
                       std::function<void()> on_click) {
  auto& object = element(world, name, parent, layout);
  image(object, color, picture_sprite(pictures::kButton));
  auto& b = object.add_component<engine::Button>();
  b.on_click.add(std::move(on_click));
  auto& text = stretched(world, "Caption", object.transform());
  // The picture's face sits above its lip: the caption centres on the face.
  text.get_component<engine::RectTransform>()->anchored_position = {0, layout.size.y * 0.05f};
  label(text, caption, layout.size.y * 0.42f, colors::kWhite, "title");
  return b;
}

}  // namespace app::ui
