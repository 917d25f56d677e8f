/*
 * Fills a world with one playable level by running the builders in turn and noting on the arena's
 * root which level it was.
 */
#include "app/level/level_scene.h"

#include "app/level/arena_builder.h"
#include "app/level/ball_builder.h"
#include "app/level/level_hud.h"
#include "app/level/level_info.h"
#include "app/level/target_builder.h"
#include "platform/scene/world.h"

namespace app {

void build_level_scene(engine::World& world, const LevelData& level) {
  build_main_camera(world);
  auto& info = build_arena(world, level).add_component<LevelInfo>();
  info.file = level.file;
  info.title = level.title;
  info.shots = level.shots;
  info.targets = static_cast<int>(level.targets.size());
  info.plan = level.plan;
  build_targets(world, level);
  // Comes before the ball, because build_ball takes the guide's line renderer.
  engine::LineRenderer& guide = build_aim_guide(world, level);
  build_ball(world, level, guide);
  build_level_hud(world, level.title);
}

}  // namespace app
