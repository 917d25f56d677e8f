#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

// While the banner shows, moves what a level shows up by the strip kept for the banner, so the
// banner never covers the arena's bottom wall or the start zone: on the level's camera it
// shifts the picture; on an interface element that points at the arena (the shots left, the
// swipe hint) it moves the element up with it. Only the element's height is its own: another
// component may move it sideways.
class BannerLift : public engine::Component {
 public:
  void on_start() override;
  void on_update() override;

 private:
  float restingHeight_ = 0;  // an element's height above its anchor without a banner
};
