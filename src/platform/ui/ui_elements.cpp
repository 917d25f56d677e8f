/*
 * Builds interface objects by creating them in the world, putting them on the UI layer and adding
 * their layout rectangle. image() adds a picture to an object that already exists, so it comes
 * after one of the other three.
 */
#include "platform/ui/ui_elements.h"

#include "platform/core/layers.h"
#include "platform/scene/world.h"

namespace engine::ui {

GameObject& canvas(World& world, const std::string& name, int sort_order, Transform* parent) {
  auto& object = world.create_object(name, parent);
  object.set_layer(Layers::kUI);
  object.add_component<Canvas>().sort_order = sort_order;
  // A canvas with no layout rectangle above it takes its size from the Canvas component, not from
  // these anchors.
  object.add_component<RectTransform>().stretch();
  return object;
}

GameObject& element(World& world, const std::string& name, Transform& parent,
                    const Layout& layout) {
  auto& object = world.create_object(name, &parent);
  object.set_layer(Layers::kUI);
  auto& rect = object.add_component<RectTransform>();
  // Both anchors are the same point, so the anchored span is zero and size_delta is the element's
  // full size.
  rect.set_anchors(layout.anchor, layout.anchor);
  rect.pivot = layout.pivot;
  rect.size_delta = layout.size;
  rect.anchored_position = layout.position;
  return object;
}

GameObject& stretched(World& world, const std::string& name, Transform& parent) {
  auto& object = world.create_object(name, &parent);
  object.set_layer(Layers::kUI);
  object.add_component<RectTransform>().stretch();
  return object;
}

Image& image(GameObject& object, Color color, SpritePtr sprite, bool rounded, bool raycast_target) {
  auto& img = object.add_component<Image>();
  img.color = color;
  img.sprite = std::move(sprite);
  img.rounded = rounded;
  img.raycast_target = raycast_target;
  return img;
}

}  // namespace engine::ui
