#include "app/level/ball_skins.h"

namespace app {

std::span<const BallSkin> ball_skins() {
  static constexpr BallSkin skins[] = {
      {"Sunny", {1.0f, 0.82f, 0.25f, 1}, {1.0f, 1.0f, 1.0f, 1}, {1.0f, 0.87f, 0.35f, 1}},
      {"Ocean", {0.16f, 0.5f, 0.95f, 1}, {0.85f, 0.95f, 1.0f, 1}, {0.45f, 0.75f, 1.0f, 1}},
      {"Mint", {0.24f, 0.86f, 0.59f, 1}, {0.1f, 0.35f, 0.3f, 1}, {0.5f, 1.0f, 0.75f, 1}},
      {"Coral", {1.0f, 0.35f, 0.37f, 1}, {1.0f, 0.9f, 0.8f, 1}, {1.0f, 0.55f, 0.55f, 1}},
      {"Grape", {0.48f, 0.38f, 1.0f, 1}, {0.95f, 0.85f, 1.0f, 1}, {0.72f, 0.62f, 1.0f, 1}},
      {"Midnight", {0.12f, 0.13f, 0.2f, 1}, {1.0f, 0.71f, 0.0f, 1}, {0.95f, 0.95f, 1.0f, 1}},
  };
  return skins;
}

}  // namespace app
