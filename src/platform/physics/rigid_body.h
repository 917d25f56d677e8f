#pragma once

#include "platform/core/component.h"

namespace engine {

// Marks an object (and its children's colliders) as a body that moves: its colliders meet static
// colliders and other bodies. Collision only: nothing is pushed and nothing falls; the game moves
// its objects itself. A body counts while it is active and enabled.
class RigidBody : public Component {
 public:
  void on_enable() final;
  void on_disable() final;

  float mass() const { return mass_; }
  // Finite and not negative; anything else is refused with an error line.
  void set_mass(float mass);

 private:
  float mass_ = 1;
};

}  // namespace engine
