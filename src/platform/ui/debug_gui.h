#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class Canvas;
class GameObject;
class RectTransform;
class Text;
class World;

// Immediate-mode development buttons over the game's interface. From Component::on_debug_gui a
// component asks for its buttons each time the overlay is drawn; they are laid out one below
// the other from the screen's top-left corner, and a button returns true once for each click
// it has had since it was last asked for.
//
// Behind the calls stand ordinary interface objects (a canvas kept across scene loads, one
// button object per call), so the interface renderer draws them, the event system clicks them
// and the game's pointer-over-interface test sees them. A button nobody asked for in a pass
// is hidden.
class DebugGui {
 public:
  explicit DebugGui(World& world) : world_(world) {}

  // The buttons that follow are laid out from this point, in screen pixels from the top-left
  // corner (each pass starts at the corner itself).
  void begin_area(Vec2 top_left);
  // A button of `size` screen pixels below the previous one.
  bool button(std::string_view label, Vec2 size);

  // World::debug_gui brackets the components' calls with these.
  void begin();
  void end();

  // Where a button of this pass sits (its label), for tests and tools; nullptr if none.
  GameObject* find(std::string_view label) const;

 private:
  struct Slot {
    Ref<GameObject> object;
    Ref<RectTransform> rect;
    Ref<Text> caption;
    std::shared_ptr<int> clicks;  // counted by the button's action, taken by button()
  };
  void ensure_root();
  Slot& slot(size_t index);

  World& world_;
  Ref<GameObject> root_;
  Ref<Canvas> canvas_;
  std::vector<Slot> slots_;
  size_t used_ = 0;
  Vec2 cursor_{0, 0};  // the next button's top-left corner, from the screen's top-left
};

}  // namespace engine
