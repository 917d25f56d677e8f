#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace engine::gl {

// A vertex of a ribbon, already in clip space.
struct RibbonVertex {
  Vec4 clip;
  Vec2 uv;
  uint8_t color[4];
};

// How a screen-space line is textured: the texture's repeat is `width × aspect` pixels long
// (aspect = texture width / height), scaled by `scale`; `offset` slides the pattern away from
// the first point as it grows.
struct LineLook {
  float width_pixels = 1;
  float texture_aspect = 1;
  float texture_scale = 1;
  float texture_offset = 0;
  Color32 color;
};

// Appends triangles of a polyline `width_pixels` wide whatever its depth, joined with mitres
// (bevelled where a turn is too sharp). Returns false and appends nothing if a point lies
// behind the camera.
bool build_screen_line(const std::vector<Vec3>& points, const Mat4& view_projection, Vec2 viewport,
                       const LineLook& look, std::vector<RibbonVertex>& out);

// Appends a world-space strip `width` units wide that faces the camera at `eye`.
void build_world_line(const std::vector<Vec3>& points, float width, const Vec3& eye,
                      const Mat4& view_projection, Color color, std::vector<RibbonVertex>& out);

}  // namespace engine::gl
