#pragma once

#include <optional>
#include <vector>

#include "game/out_points.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"

namespace engine {
class Physics;
}

// The path rules, free of any component: the aiming line, the bot and the level solver all
// trace a path through this one function, so what they predict is what the ball flies.
struct PathRules {
  engine::LayerMask layerMask = engine::kAllLayers;
  int maxPoints = 0;
};

// One cast of a path, for the development view: from `origin` along `direction` scaled to the
// hit distance.
struct PathCast {
  engine::Vec3 origin;
  engine::Vec3 direction;
};

// One cast from `first` along `End`: on a hit, appends `first` to `points` when the start rule
// (the list holds 1 or 2 points and the tag contains "Start") and again when the wall rule (the
// tag contains "Blocks") holds, never past maxPoints, and returns the hit point with `End`
// mirrored about the surface. A miss appends nothing and returns nothing.
std::optional<outPoints> CastPath(engine::Physics& physics, const PathRules& rules,
                                  const engine::Vec3& first, const engine::Vec3& End,
                                  std::vector<engine::Vec3>& points,
                                  std::vector<PathCast>* casts = nullptr);

// The whole path from `origin` along `forward` into `points` (emptied first): the first cast,
// then one more from the latest hit for as long as the casts keep the list growing. Returns
// the latest cast's result.
std::optional<outPoints> TracePath(engine::Physics& physics, const PathRules& rules,
                                   const engine::Vec3& origin, const engine::Vec3& forward,
                                   std::vector<engine::Vec3>& points,
                                   std::vector<PathCast>* casts = nullptr);
