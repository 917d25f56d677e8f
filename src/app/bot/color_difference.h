#pragma once

#include "platform/core/math.h"

namespace app {

// How far apart two colours look: the CIE 1976 colour difference (Delta E*ab) of their sRGB
// values, alpha ignored. About 2.3 is the smallest difference an eye notices side by side;
// above 40 two colours read as plainly different at a glance.
float color_difference(const engine::Color& a, const engine::Color& b);

}  // namespace app
