#pragma once

#include <string_view>

namespace engine {
class Transform;
}

// Small transform and number helpers.
class Extensions {
 public:
  // `target` itself when its name matches, else the first match depth-first in child order
  // (each child before its own children); nullptr when none.
  static engine::Transform* getChildObjectOfname(engine::Transform& target, std::string_view name);
  // Maps value from from1..to1 onto from2..to2, first limited to from1..to1 when clamped.
  static float Remap(float value, float from1, float to1, float from2, float to2,
                     bool isClamped = false);
  static bool isInRange(float value, float bottom, float top);
};
