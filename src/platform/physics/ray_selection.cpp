/*
 * Chooses one hit and one normal from a ray's entries into several shapes. Entries close enough to
 * the nearest count as one meeting point, and candidate normals are tried in order until one
 * reflects the ray clear of the shapes there. The result points into the caller's vector, which is
 * reordered here, so that vector must stay alive and unchanged while the result is used.
 */
#include "platform/physics/ray_selection.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

Vec3d reflect(const Vec3d& d, const Vec3d& n) {
  // Needs a unit normal: (1, -1, 0) against (0, 1, 0) gives (1, 1, 0).
  return d - 2 * glm::dot(d, n) * n;
}

struct Option {
  const RayCandidate* owner;
  Vec3d normal;
};

}  // namespace

RayChoice choose_ray_hit(std::vector<RayCandidate>& candidates, const Vec3d& origin,
                         const Vec3d& direction, const ShapesAt& shapes_at) {
  std::sort(candidates.begin(), candidates.end(), [](const RayCandidate& a, const RayCandidate& b) {
    return a.entry.distance != b.entry.distance ? a.entry.distance < b.entry.distance : a.id < b.id;
  });
  // There must be at least one candidate. The later sort can move another one into this slot, so
  // distance and point are worked out before it.
  const RayCandidate& nearest = candidates.front();
  const double distance = nearest.entry.distance;
  const Vec3d point = origin + direction * distance;
  size_t tied = 1;
  // The gap is measured from the nearest entry, not from the previous one: with 2.0, 2.000005 and
  // 2.00002 only the first two tie.
  while (tied < candidates.size() && candidates[tied].entry.distance <= distance + kTieTolerance)
    ++tied;
  if (tied == 1 && nearest.entry.face_count == 1) return {&nearest, point, nearest.entry.faces[0]};

  // Faces first, sorted so that a single-face entry wins over an edge at the same point.
  std::stable_sort(candidates.begin(), candidates.begin() + tied,
                   [](const RayCandidate& a, const RayCandidate& b) {
                     return a.entry.face_count < b.entry.face_count;
                   });
  std::vector<Option> options;
  Vec3d all(0);
  for (size_t i = 0; i < tied; ++i)
    for (int f = 0; f < candidates[i].entry.face_count; ++f) {
      options.push_back({&candidates[i], candidates[i].entry.faces[f]});
      all += candidates[i].entry.faces[f];
    }
  for (size_t i = 0; i < tied; ++i)
    if (candidates[i].entry.face_count > 1)
      options.push_back({&candidates[i], candidates[i].entry.normal()});
  // Opposite faces can cancel to a zero sum, which cannot be normalised.
  if (glm::length(all) > 1e-9) options.push_back({&candidates[0], glm::normalize(all)});
  options.push_back({&candidates[0], -direction});

  std::vector<const WorldShape*> there = shapes_at(point);
  // Tied shapes missing from the shapes_at result are added, so each is tested too.
  for (size_t i = 0; i < tied; ++i)
    if (std::find(there.begin(), there.end(), candidates[i].shape) == there.end())
      there.push_back(candidates[i].shape);
  auto clear = [&](const Vec3d& normal) {
    const Vec3d reflected = glm::normalize(reflect(direction, normal));
    for (const WorldShape* shape : there)
      if (shape->ray_entry(point, reflected, kTieTolerance)) return false;
    return true;
  };
  for (const Option& option : options)
    if (clear(option.normal)) return {option.owner, point, option.normal};
  // When no option is clear, the first one in the list is used.
  return {options.front().owner, point, options.front().normal};
}

}  // namespace engine
