#pragma once

namespace engine {

// Interface elements that want the pointer's notifications derive from this beside Component.
// The event system sends them to the topmost element under the pointer, or its nearest
// ancestor that handles them.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void on_pointer_down() {}
  // After a press on this element, wherever the pointer is released.
  virtual void on_pointer_up() {}
  // Pressed and released on this element.
  virtual void on_pointer_click() {}
};

}  // namespace engine
