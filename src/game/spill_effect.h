#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/assets.h"
#include "platform/render/sprite_renderer.h"

// The floor decal a bursting target leaves: a random picture in the ball's paint, lying flat,
// fading to a faint stain that stays for the rest of the level.
class SpillEffect : public engine::Component {
 public:
  static constexpr float FloorAlpha = 0.35f;

  engine::Ref<engine::SpriteRenderer> sprRen;
  std::vector<engine::SpritePtr> SpliteSprites = std::vector<engine::SpritePtr>(3);
  float tempAlpha = 0;
  float speed = 0.06f;  // alpha lost per second

  void AplhaOverLifeTime();

  void on_start() override;
  void on_update() override;
};
