#pragma once

#include "platform/core/component.h"

// Development aid: the casts of the PathRayCasting beside it, as rays in the development views
// (yellow, each as long as its hit distance). Sits on the ball.
class PathDebugRays : public engine::Component {
 public:
  void on_debug_gui() override;
};
