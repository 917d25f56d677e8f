#pragma once

#include <span>
#include <string_view>

#include "platform/core/math.h"

namespace app {

// The ball skins in shop order: skin k is child k of the ball's skin container and its path
// line takes colour k (PathRayCasting.lineColors).
struct BallSkin {
  std::string_view name;
  engine::Color body;
  engine::Color stripe;  // the band that shows the skin rolling
  engine::Color path;
};

std::span<const BallSkin> ball_skins();

}  // namespace app
