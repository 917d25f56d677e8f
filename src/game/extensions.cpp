/*
 * Finds a transform by name in a hierarchy and does small range arithmetic on floats.
 */
#include "game/extensions.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

engine::Transform* Extensions::getChildObjectOfname(engine::Transform& target,
                                                    std::string_view name) {
  if (target.game_object().name() == name) return &target;
  for (engine::Transform* child : target.children())
    if (engine::Transform* found = getChildObjectOfname(*child, name)) return found;
  return nullptr;
}

float Extensions::Remap(float value, float from1, float to1, float from2, float to2,
                        bool isClamped) {
  if (isClamped) {
    if (value < from1)
      value = from1;
    else if (value > to1)
      value = to1;
  }
  // from1 and to1 must differ, since their difference is the divisor, and clamping expects from1
  // below to1. Remapping 5 from 0..10 to 0..100 gives 50.
  return (to2 - from2) * ((value - from1) / (to1 - from1)) + from2;
}

bool Extensions::isInRange(float value, float bottom, float top) {
  return bottom <= value && value <= top;
}
