#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace app {

// The ball skins in shop order: skin k is child k of the ball's skin container and its path
// line takes colour k (PathRayCasting.lineColors). A skin's name is its picture's: a
// two-character shop position and the name the shop shows ("01Classic" is "Classic").
struct BallSkin {
  std::string_view name;
  engine::Color path;  // after the skin's own colours, strong enough to read on every floor
};

std::span<const BallSkin> ball_skins();

// The path's dashes have a dark rim (textures/path_dashes.png, by tools/assetgen) of this shade
// of white; tinted by the path colour it is that colour times the shade.
inline constexpr float kPathOutlineShade = 31.0f / 255.0f;
// The colour a skin's path rim is drawn in.
inline engine::Color path_outline(const BallSkin& skin) {
  return {skin.path.r * kPathOutlineShade, skin.path.g * kPathOutlineShade,
          skin.path.b * kPathOutlineShade, skin.path.a};
}

// The skin's picture under assets/: textures/balls/<name>.png, longitude across, latitude down,
// as the sphere mesh wraps it.
std::string ball_skin_file(const BallSkin& skin);

}  // namespace app
