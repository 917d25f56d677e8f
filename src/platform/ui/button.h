#pragma once

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/pointer_handler.h"

namespace engine {

// An ordered list of calls run together (a button's actions, an event's listeners).
class ActionList {
 public:
  using Action = std::function<void()>;
  void add(Action action) { actions_.push_back(std::move(action)); }
  void clear() { actions_.clear(); }
  bool empty() const { return actions_.empty(); }
  size_t size() const { return actions_.size(); }
  void invoke() const {
    // A copy, so an action may change the list while it runs.
    auto actions = actions_;
    for (const auto& a : actions) a();
  }

 private:
  std::vector<Action> actions_;
};

class Button : public Component, public PointerHandler {
 public:
  bool interactable = true;
  ActionList on_click;

  void on_pointer_click() override {
    if (interactable) on_click.invoke();
  }
};

}  // namespace engine
