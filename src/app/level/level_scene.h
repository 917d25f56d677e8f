#pragma once

#include "app/level/level_data.h"

namespace engine {
class World;
}

namespace app {

// Builds a level's scene from its data: the main camera first (the ball controller looks it up
// when it is made), the arena, the target container with its targets, the ball, the HUD.
void build_level_scene(engine::World& world, const LevelData& level);

}  // namespace app
