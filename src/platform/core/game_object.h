#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace engine {

class World;

// A scene object: a name, a tag, a layer, an active flag, a transform in the hierarchy and the
// components it owns. Made and removed through its World.
class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  World& world() const { return world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const;
  void set_active(bool active);
  // Marked for removal at the end of this frame.
  bool removal_pending() const { return removal_pending_; }

  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }

  template <class T>
  T* get_component() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->removed_) return t;
    return nullptr;
  }

  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> found;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->removed_) found.push_back(t);
    return found;
  }

  // This object first, then its descendants depth-first; inactive ones only when asked.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy()) return nullptr;
    if (T* found = get_component<T>()) return found;
    for (Transform* child : transform_.children())
      if (T* found = child->game_object().template get_component_in_children<T>(include_inactive))
        return found;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Component;
  friend class Transform;
  void attach(std::unique_ptr<Component> component);
  // Brings each component's hooks in line with whether it is now active and enabled.
  void refresh_activation();

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = Layers::kDefault;
  bool active_self_ = true;
  bool removal_pending_ = false;
  bool destroying_ = false;  // its subtree is being destroyed now
  bool persistent_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
