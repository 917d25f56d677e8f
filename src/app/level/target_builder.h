#pragma once

#include "app/level/level_data.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace app {

// The target container (ColorObjectParent) at the world origin, without rotation or scale so
// that splashes show at the targets, with one ColorObject child per target of the level.
engine::GameObject& build_targets(engine::World& world, const LevelData& level);

}  // namespace app
