/*
 * Traces a path that mirrors off surfaces, by repeated ray casts. CastPath makes one cast and lets
 * the tag of the surface it hits decide whether the cast's origin joins the list; TracePath chains
 * such casts, each starting from the previous hit.
 */
#include "game/path_trace.h"

#include <limits>
#include <string>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

namespace {

bool Contains(const std::string& tag, std::string_view word) {
  return tag.find(word) != std::string::npos;
}

}  // namespace

std::optional<outPoints> CastPath(engine::Physics& physics, const PathRules& rules,
                                  const engine::Vec3& first, const engine::Vec3& End,
                                  std::vector<engine::Vec3>& points, std::vector<PathCast>* casts) {
  const auto hit =
      physics.raycast(first, End, std::numeric_limits<float>::infinity(), rules.layerMask);
  if (!hit) return std::nullopt;
  if (casts) casts->push_back({first, End * hit->distance});

  auto append = [&](const engine::Vec3& point) {
    if (static_cast<int>(points.size()) < rules.maxPoints) points.push_back(point);
  };
  const std::string& tag = hit->object().tag();
  // The size before this cast appends anything.
  const size_t before = points.size();
  // The list runs one cast behind: from A a "Blocks" wall hit at B adds A, and a "Start" surface
  // hit from B then adds B.
  if ((before == 1 || before == 2) && Contains(tag, "Start")) append(first);
  if (Contains(tag, "Blocks")) append(first);

  const engine::Vec3& n = hit->normal;
  // Direction (0.6, 0, 0.8) on a normal of (0, 0, -1) has a dot product of -0.8 and leaves as
  // (0.6, 0, -0.8). The normal must have unit length.
  return outPoints{hit->point, End - 2 * glm::dot(End, n) * n};
}

std::optional<outPoints> TracePath(engine::Physics& physics, const PathRules& rules,
                                   const engine::Vec3& origin, const engine::Vec3& forward,
                                   std::vector<engine::Vec3>& points,
                                   std::vector<PathCast>* casts) {
  points.clear();
  std::optional<outPoints> last = CastPath(physics, rules, origin, forward, points, casts);
  // The size is read afresh each round: the loop runs on while casts keep appending.
  for (size_t i = 0; i < points.size(); ++i)
    if (last) last = CastPath(physics, rules, last->HitPoint, last->Direction, points, casts);
  // Empty when the latest cast missed. A miss also ends the growth of the list, and maxPoints
  // bounds it otherwise, so the loop always finishes.
  return last;
}
