#pragma once

#include "platform/core/component.h"
#include "platform/render/assets.h"

namespace engine {

// A flat picture in the world (the spill decals), tinted by a colour with alpha.
class SpriteRenderer : public Component {
 public:
  SpritePtr sprite;
  Color color;
  Vec2 size{1, 1};  // world units at scale 1
};

}  // namespace engine
