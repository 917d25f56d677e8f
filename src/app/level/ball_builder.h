#pragma once

#include "app/level/level_data.h"

namespace engine {
class World;
class GameObject;
class LineRenderer;
}  // namespace engine

namespace app {

// The ball at its home: tag and layer "Ball", BallMovement and PathRayCasting side by side.
// Children: 0 the ray origin, 1 the skin container (one inactive child per ball skin). Its
// own mesh renderer is the plain ball whose material is the paint. The ball object is scaled
// to its 0.1 diameter so that the unit meshes fit; the collider's radius 0.5 is 0.05 in the
// world.
engine::GameObject& build_ball(engine::World& world, const LevelData& level,
                               engine::LineRenderer& aim_guide);

// Behind the start zone, looking down the arena towards "Top".
engine::GameObject& build_main_camera(engine::World& world);

}  // namespace app
