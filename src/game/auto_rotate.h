#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

// Keeps a decorative object turning about its own axes.
class AutoRotate : public engine::Component {
 public:
  engine::Vec3 rotationSpeed{0, 0, 0};  // degrees per second about own x, y, z
  // Only meaningful in a level editor; in the game the spinner always runs.
  bool executeAlways = false;

  void Rotate();

  void on_update() override;
};
