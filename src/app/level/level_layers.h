#pragma once

#include "platform/core/layers.h"

namespace app::layers {

// Layers of the level's objects (names from the engine's layer table).
inline int walls() {
  return engine::Layers::index_of("Walls");
}
inline int ball() {
  return engine::Layers::index_of("Ball");
}
inline int targets() {
  return engine::Layers::index_of("Targets");
}
inline int ground() {
  return engine::Layers::index_of("Ground");
}
inline int effects() {
  return engine::Layers::index_of("Effects");
}
// The shop's ball studio: only the cameras that film the live ball pictures draw it.
inline int ball_preview() {
  return engine::Layers::index_of("Ball Preview");
}

// What the path's ray casts can hit: the walls and the start zone (on Default). Targets, the
// ball and the floor stay out, so the path goes through targets as the ball does.
inline engine::LayerMask path_mask() {
  return engine::Layers::bit(engine::Layers::kDefault) | engine::Layers::bit(walls());
}

}  // namespace app::layers
