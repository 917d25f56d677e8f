/*
 * Draws the casts recorded by the path component on the same object, and draws nothing when there
 * is none.
 */
#include "game/path_debug_rays.h"

#include "game/path_ray_casting.h"
#include "platform/core/game_object.h"
#include "platform/scene/world.h"

void PathDebugRays::on_debug_gui() {
  const PathRayCasting* path = game_object().get_component<PathRayCasting>();
  if (!path) return;
  for (const PathRayCasting::DebugRay& ray : path->DebugRays())
    world().debug_lines().ray(ray.origin, ray.direction, ray.color);
}
