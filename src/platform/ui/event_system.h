#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class GameObject;
class World;

struct InterfaceHit {
  GameObject* object;
  int layer;
};

// Sends the pointer's press, release and click to interface elements. One per scene; when
// several are loaded, the first one that is live does the work.
class EventSystem : public Component {
 public:
  // Every raycast-target graphic under the screen point, topmost first.
  static std::vector<InterfaceHit> raycast(World& world, Vec2 screen_point);
  static void raycast(World& world, Vec2 screen_point, std::vector<InterfaceHit>& hits);
  // Ends the press in progress without a click: the pressed element hears its release now and
  // nothing more of this press (a list that the press has started to drag).
  static void cancel_press();
  // True when a press at the screen point would go to `object`'s own pointer handler (nothing
  // over it takes the press first).
  static bool takes_press_at(World& world, const GameObject& object, Vec2 screen_point);

  void on_enable() override;
  void on_disable() override;
  void on_update() override;

 private:
  Ref<GameObject> pressed_;
  std::vector<InterfaceHit> hits_;
};

}  // namespace engine
