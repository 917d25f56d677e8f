/*
 * Holds the fixed table of ball skins and derives each picture's path from the skin's name.
 */
#include "app/level/ball_skins.h"

namespace app {

std::span<const BallSkin> ball_skins() {
  // Static, because the returned span only points at the table and must stay valid after the call.
  static constexpr BallSkin skins[] = {
      {"01Classic", {1.0f, 0.84f, 0.25f, 1}}, {"02Candy", {1.0f, 0.42f, 0.7f, 1}},
      {"03Ocean", {0.3f, 0.72f, 1.0f, 1}},    {"04Lime", {0.6f, 0.9f, 0.2f, 1}},
      {"05Sunset", {1.0f, 0.6f, 0.25f, 1}},   {"06Galaxy", {0.7f, 0.5f, 1.0f, 1}},
      {"07Zebra", {0.25f, 0.25f, 0.3f, 1}},   {"08Lava", {1.0f, 0.38f, 0.12f, 1}},
      {"09Melon", {1.0f, 0.33f, 0.42f, 1}},   {"10Football", {0.2f, 0.75f, 0.35f, 1}},
  };
  return skins;
}

// "01Classic" gives "textures/balls/01Classic.png".
std::string ball_skin_file(const BallSkin& skin) {
  return "textures/balls/" + std::string(skin.name) + ".png";
}

}  // namespace app
