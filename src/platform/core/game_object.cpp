/*
 * Works out whether an object is active and drives its components' life-cycle hooks from that.
 * Attaching a component, toggling the object's flag and enabling a component all lead to
 * refresh_activation, which compares the wanted state with each component's created_ and live_
 * flags, runs the hooks that are due, then descends to the children.
 */
#include "platform/core/game_object.h"

#include "platform/core/routine_runner.h"
#include "platform/scene/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::active_in_hierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->game_object().active_self_) return false;
  return true;
}

void GameObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  refresh_activation();
}

void GameObject::attach(std::unique_ptr<Component> component) {
  World::BusyScope busy(world_);
  Component& c = *component;
  // The owner must be set before refresh_activation, whose hooks may ask for it; on an active
  // object they run before add_component returns.
  c.owner_ = this;
  components_.push_back(std::move(component));
  world_.register_component(c);
  refresh_activation();
}

void GameObject::refresh_activation() {
  World::BusyScope busy(world_);
  const bool active = active_in_hierarchy();
  // Index loops: a hook may add components to this object.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.removed_) continue;
    if (active && !c.created_) {
      // Set before the hook, as live_ is below, so a refresh started inside the hook does not run
      // it again.
      c.created_ = true;
      c.on_create();
    }
    // Worked out after on_create, which may have disabled or removed the component.
    const bool should_live = active && c.enabled_ && !c.removed_;
    if (should_live && !c.live_) {
      c.live_ = true;
      if (!c.started_) world_.pending_start_.push_back(&c);
      c.on_enable();
    } else if (!should_live && c.live_) {
      c.live_ = false;
      c.on_disable();
    }
    if (!active) world_.routines().stop_all(c);
  }
  for (size_t i = 0; i < transform_.children().size(); ++i)
    transform_.children()[i]->game_object().refresh_activation();
}

}  // namespace engine
