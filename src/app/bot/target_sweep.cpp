#include "app/bot/target_sweep.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

float point_segment(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b) {
  engine::Vec2 ab = b - a;
  float len2 = glm::dot(ab, ab);
  float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

// Distance from a point to an axis-aligned rectangle centred at the origin (0 inside).
float point_rect(engine::Vec2 p, engine::Vec2 half) {
  engine::Vec2 d = glm::max(glm::abs(p) - half, engine::Vec2{0, 0});
  return glm::length(d);
}

bool segment_crosses_rect(engine::Vec2 a, engine::Vec2 b, engine::Vec2 half) {
  // Slab test of the segment against the rectangle.
  float t0 = 0, t1 = 1;
  engine::Vec2 d = b - a;
  for (int axis = 0; axis < 2; ++axis) {
    if (std::abs(d[axis]) < 1e-9f) {
      if (std::abs(a[axis]) > half[axis]) return false;
      continue;
    }
    float u = (-half[axis] - a[axis]) / d[axis], v = (half[axis] - a[axis]) / d[axis];
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

float segment_distance(const Footprint& outline, engine::Vec2 a, engine::Vec2 b) {
  return OutlineFrame(outline).segment_distance(a, b);
}

OutlineFrame::OutlineFrame(const Footprint& outline) : outline_(outline) {
  if (outline.radius > 0) {
    bound_ = outline.radius;
    return;
  }
  float angle = glm::radians(outline.angle_degrees);
  u_ = {std::cos(angle), -std::sin(angle)};
  v_ = {std::sin(angle), std::cos(angle)};
  bound_ = glm::length(outline.half_extents);
}

namespace {
constexpr float kSlack = 1e-3f;  // far more than the rounding over the playfield
}  // namespace

bool OutlineFrame::surely_beyond(engine::Vec2 p, float distance) const {
  if (outline_.radius > 0) {
    const engine::Vec2 d = p - outline_.center;
    const float clear = outline_.radius + distance + kSlack;
    return glm::dot(d, d) > clear * clear;
  }
  return local_beyond(local(p), distance);
}

bool OutlineFrame::local_beyond(engine::Vec2 local, float distance) const {
  const engine::Vec2 clear = outline_.half_extents + (distance + kSlack);
  return std::abs(local.x) > clear.x || std::abs(local.y) > clear.y;
}

// segment_distance(p, p): a point is inside the rectangle when the slab test passes it (then
// point_rect gives 0 too), and its nearest corner is never nearer than point_rect, rounding
// included (each coordinate's gap to a corner is at least its gap to the rectangle).
float OutlineFrame::point_distance(engine::Vec2 p) const {
  if (outline_.radius > 0)
    return std::max(0.0f, glm::length(outline_.center - p) - outline_.radius);
  return point_rect(local(p), outline_.half_extents);
}

bool OutlineFrame::within(engine::Vec2 p, float distance) const {
  if (outline_.radius > 0) return !surely_beyond(p, distance) && point_distance(p) < distance;
  const engine::Vec2 l = local(p);
  return !local_beyond(l, distance) && point_rect(l, outline_.half_extents) < distance;
}

float OutlineFrame::segment_distance(engine::Vec2 a, engine::Vec2 b) const {
  if (outline_.radius > 0)
    return std::max(0.0f, point_segment(outline_.center, a, b) - outline_.radius);
  engine::Vec2 la = local(a), lb = local(b), half = outline_.half_extents;
  if (segment_crosses_rect(la, lb, half)) return 0;
  float best = std::min(point_rect(la, half), point_rect(lb, half));
  const engine::Vec2 corners[] = {
      {-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  for (const auto& c : corners) best = std::min(best, point_segment(c, la, lb));
  return best;
}

}  // namespace app
