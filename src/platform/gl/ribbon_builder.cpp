#include "platform/gl/ribbon_builder.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {
namespace {

RibbonVertex vertex(Vec4 clip, Vec2 uv, Color32 c) {
  return {clip, uv, {c.r, c.g, c.b, c.a}};
}

Vec2 perpendicular(Vec2 d) {
  return {-d.y, d.x};
}

}  // namespace

bool build_screen_line(const std::vector<Vec3>& points, const Mat4& view_projection, Vec2 viewport,
                       const LineLook& look, std::vector<RibbonVertex>& out) {
  if (points.size() < 2 || look.width_pixels <= 0) return false;
  // Points in pixels, with their clip-space depth kept so the line can sit in the scene.
  std::vector<Vec2> px;
  std::vector<Vec2> depth;  // z and w of clip space
  px.reserve(points.size());
  for (const Vec3& p : points) {
    Vec4 c = view_projection * Vec4(p, 1);
    if (c.w <= 1e-4f) return false;
    px.push_back((Vec2(c) / c.w * 0.5f + 0.5f) * viewport);
    depth.push_back({c.z / c.w, 1});
  }
  // Drop points that coincide with the one before: they have no direction.
  std::vector<size_t> keep{0};
  for (size_t i = 1; i < px.size(); ++i)
    if (glm::length(px[i] - px[keep.back()]) > 0.01f) keep.push_back(i);
  if (keep.size() < 2) return false;

  const float half = look.width_pixels * 0.5f;
  const float repeat = look.width_pixels * std::max(look.texture_aspect, 1e-3f);
  auto to_clip = [&](Vec2 pixel, size_t i) {
    Vec2 ndc = pixel / viewport * 2.0f - 1.0f;
    return Vec4(ndc, depth[i].x, 1);
  };
  auto u_at = [&](float length) {
    return length / repeat * look.texture_scale - look.texture_offset;
  };

  float length = 0;
  for (size_t k = 0; k + 1 < keep.size(); ++k) {
    size_t a = keep[k], b = keep[k + 1];
    Vec2 dir = glm::normalize(px[b] - px[a]);
    Vec2 n = perpendicular(dir);
    // Each end takes the mitre with its neighbouring segment, limited so a sharp bounce
    // does not throw a spike: past the limit the ends stay square (a bevel).
    auto end_offset = [&](Vec2 other_dir, bool has_other) {
      if (!has_other) return n * half;
      Vec2 other_n = perpendicular(other_dir);
      Vec2 mitre = n + other_n;
      float m = glm::length(mitre);
      if (m < 1e-3f) return n * half;
      mitre /= m;
      // Past a turn of 120 degrees the mitre lies nearly along the line and would shear the
      // strip (and squeeze its texture into slivers): the end stays square instead.
      const float across = glm::dot(mitre, n);
      if (across < 0.5f) return n * half;
      return mitre * (half / across);
    };
    bool has_prev = k > 0, has_next = k + 2 < keep.size();
    Vec2 prev_dir = has_prev ? glm::normalize(px[a] - px[keep[k - 1]]) : dir;
    Vec2 next_dir = has_next ? glm::normalize(px[keep[k + 2]] - px[b]) : dir;
    Vec2 oa = end_offset(prev_dir, has_prev);
    Vec2 ob = end_offset(next_dir, has_next);
    float seg = glm::length(px[b] - px[a]);
    float ua = u_at(length), ub = u_at(length + seg);
    length += seg;
    RibbonVertex v0 = vertex(to_clip(px[a] + oa, a), {ua, 0}, look.color);
    RibbonVertex v1 = vertex(to_clip(px[a] - oa, a), {ua, 1}, look.color);
    RibbonVertex v2 = vertex(to_clip(px[b] + ob, b), {ub, 0}, look.color);
    RibbonVertex v3 = vertex(to_clip(px[b] - ob, b), {ub, 1}, look.color);
    out.insert(out.end(), {v0, v1, v2, v2, v1, v3});
  }
  return true;
}

void build_world_line(const std::vector<Vec3>& points, float width, const Vec3& eye,
                      const Mat4& view_projection, Color color, std::vector<RibbonVertex>& out) {
  if (points.size() < 2 || width <= 0) return;
  Color32 c = to_color32(color);
  float total = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) total += glm::length(points[i + 1] - points[i]);
  if (total <= 0) return;
  float length = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    Vec3 a = points[i], b = points[i + 1];
    Vec3 dir = b - a;
    float seg = glm::length(dir);
    if (seg <= 1e-6f) continue;
    Vec3 side = glm::cross(dir / seg, glm::normalize(eye - (a + b) * 0.5f));
    if (glm::length(side) < 1e-4f) continue;
    side = glm::normalize(side) * (width * 0.5f);
    float ua = length / total, ub = (length + seg) / total;
    length += seg;
    auto v = [&](Vec3 p, Vec2 uv) { return vertex(view_projection * Vec4(p, 1), uv, c); };
    RibbonVertex v0 = v(a + side, {ua, 0}), v1 = v(a - side, {ua, 1});
    RibbonVertex v2 = v(b + side, {ub, 0}), v3 = v(b - side, {ub, 1});
    out.insert(out.end(), {v0, v1, v2, v2, v1, v3});
  }
}

}  // namespace engine::gl
