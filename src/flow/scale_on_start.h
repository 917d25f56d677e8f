#pragma once

#include "platform/core/component.h"

// An element that grows from scale 0 to 1, linearly: once on its first frame, or (onEnable)
// every time it is enabled, the first showing included.
class ScaleOnStart : public engine::Component {
 public:
  static constexpr float DefaultAnimationTime = 0.25f;

  bool onEnable = false;
  // Seconds, when greater than 0; otherwise DefaultAnimationTime.
  float overrideAnimationTime = -1;

  void on_start() override;
  void on_enable() override;

 private:
  void Animate();
};
