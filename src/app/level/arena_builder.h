#pragma once

#include "app/level/level_data.h"

namespace engine {
class World;
class GameObject;
class LineRenderer;
}  // namespace engine

namespace app {

// The arena of a level: walls (tag "Blocks", with their bounce animations), the start zone (tag
// "Start"), the floor (tag "Ground") and the scenery. Returns the arena's root object.
engine::GameObject& build_arena(engine::World& world, const LevelData& level);

// The aim guide: a line across the start zone's far edge, shown from the first aim on
// (PathRayCasting.line).
engine::LineRenderer& build_aim_guide(engine::World& world, const LevelData& level);

}  // namespace app
