/*
 * Reduces boxes and circles to outlines in world x and z, dropping height, and tests them for
 * overlap or for holding a point. A positive radius marks a circle, and anything else is treated
 * as a turned rectangle. The overlap test picks a routine by that mark, and the rectangle cases
 * work along each rectangle's own axes.
 */
#include "app/level/footprint.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

// Overlap must be deeper than this to count: circles of radius 0.05 set 0.1 apart touch, and 0.1 <
// 0.099 is false.
constexpr float kSliver = 1e-3f;

// The rectangle's axes in world (x, z) for a turn about Y: a positive turn takes +Z towards +X.
void axes(const Footprint& f, engine::Vec2& u, engine::Vec2& v) {
  float a = glm::radians(f.angle_degrees);
  u = {std::cos(a), -std::sin(a)};  // local +X
  v = {std::sin(a), std::cos(a)};   // local +Z
}

engine::Vec2 to_local(const Footprint& f, engine::Vec2 p) {
  engine::Vec2 u, v;
  axes(f, u, v);
  engine::Vec2 d = p - f.center;
  return {glm::dot(d, u), glm::dot(d, v)};
}

// Half the length of the rectangle's shadow on the axis, which must be a unit vector.
float projected_radius(const Footprint& f, engine::Vec2 axis) {
  engine::Vec2 u, v;
  axes(f, u, v);
  return f.half_extents.x * std::abs(glm::dot(u, axis)) +
         f.half_extents.y * std::abs(glm::dot(v, axis));
}

bool rect_rect(const Footprint& a, const Footprint& b) {
  engine::Vec2 axes_to_test[4];
  axes(a, axes_to_test[0], axes_to_test[1]);
  axes(b, axes_to_test[2], axes_to_test[3]);
  for (const auto& axis : axes_to_test) {
    float gap = std::abs(glm::dot(b.center - a.center, axis)) - projected_radius(a, axis) -
                projected_radius(b, axis);
    // One axis that separates them settles it; rectangles overlap only if all four axes show more
    // than a sliver.
    if (gap > -kSliver) return false;
  }
  return true;
}

bool circle_rect(const Footprint& c, const Footprint& r) {
  engine::Vec2 local = to_local(r, c.center);
  // A centre inside the rectangle clamps to itself, giving distance zero.
  engine::Vec2 nearest = glm::clamp(local, -r.half_extents, r.half_extents);
  return glm::length(local - nearest) < c.radius - kSliver;
}

}  // namespace

Footprint Footprint::box(engine::Vec3 center, engine::Vec3 size, float rotation_y) {
  Footprint f;
  f.center = {center.x, center.z};
  f.half_extents = {size.x / 2, size.z / 2};
  f.angle_degrees = rotation_y;
  return f;
}

Footprint Footprint::circle(engine::Vec3 center, float radius) {
  Footprint f;
  f.center = {center.x, center.z};
  f.radius = radius;
  return f;
}

// Points exactly on the edge count as inside; no sliver is taken off here.
bool Footprint::contains(engine::Vec2 point) const {
  if (radius > 0) return glm::length(point - center) <= radius;
  engine::Vec2 local = to_local(*this, point);
  return std::abs(local.x) <= half_extents.x && std::abs(local.y) <= half_extents.y;
}

bool overlaps(const Footprint& a, const Footprint& b) {
  if (a.radius > 0 && b.radius > 0)
    return glm::length(a.center - b.center) < a.radius + b.radius - kSliver;
  if (a.radius > 0) return circle_rect(a, b);
  if (b.radius > 0) return circle_rect(b, a);
  return rect_rect(a, b);
}

}  // namespace app
