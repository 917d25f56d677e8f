#pragma once

#include "platform/core/math.h"

// Fixed points the game's code relies on; every level file must agree with them.
namespace app::geometry {

// Where the ball rests and is eased back to after each flight.
inline constexpr engine::Vec3 kBallHome{0, 0.05f, -0.562f};
inline constexpr float kBallRadius = 0.05f;
// The ball's heading is clamped to this many degrees either side of +Z (towards "Top").
inline constexpr float kMaxHeading = 75;
// The floor's top face: the ball rests on it.
inline constexpr float kFloorTop = 0;

}  // namespace app::geometry
