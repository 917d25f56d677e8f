/*
 * Holds the GLSL text of the renderer's stages, which become programs when a vertex and a fragment
 * string are paired. Several strings are incomplete alone: constants such as kLightDirection,
 * kSoftness and kVignette, and the switches TEXTURED and FXAA, must be put in front of them.
 * Within a pair the varyings have to agree in name, type and flat qualifier, and attribute
 * locations must match the vertex setup on the C++ side. The include below also matters for
 * linking: its extern declarations give these const pointers external linkage.
 */
#include "platform/gl/shaders.h"

namespace engine::gl::shaders {

// Places one instance's vertex in the world, then in clip space. The normal has its own matrix
// because a model scaled unevenly would tilt normals away from their faces. i_uv picks a part of
// the texture: with scale (0.5, 0.5) and offset (0.5, 0), the corner (1, 1) reads (1, 0.5). Under
// FLAT_FACES the light is worked out here, so the light constants must precede this stage too; a
// normal pointing straight up takes kSky, one pointing down kGround, and a sideways one the middle
// of the two.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_uv;
layout(location = 9) in vec3 i_normal0;
layout(location = 10) in vec3 i_normal1;
layout(location = 11) in vec3 i_normal2;
uniform mat4 u_view_projection;
uniform vec3 u_camera;
out vec3 v_to_eye;
out vec3 v_normal;
out vec2 v_uv;
flat out vec4 v_color;
#ifdef FLAT_FACES
flat out vec3 v_face_normal;
flat out vec3 v_face_light;
#endif
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec4 world = model * vec4(a_position, 1.0);
  v_to_eye = u_camera - world.xyz;  // linear in the position, so it interpolates exactly
  v_normal = mat3(i_normal0, i_normal1, i_normal2) * a_normal;
#ifdef FLAT_FACES
  // Every vertex of a face has its normal: the sun and the sky on it are the face's own.
  v_face_normal = normalize(v_normal);
  float lambert = max(dot(v_face_normal, kLightDirection), 0.0);
  v_face_light = mix(kGround, kSky, v_face_normal.y * 0.5 + 0.5) + lambert * kLightColor;
#endif
  v_uv = a_uv * i_uv.xy + i_uv.zw;
  v_color = i_color;
  gl_Position = u_view_projection * world;
}
)";

// The light (kLightDirection towards it, kLightColor, kSky, kGround) comes in front as constants,
// and TEXTURED: 0 for meshes without a picture, which spares them the texture tap. With
// FLAT_FACES defined (in front of the vertex shader too), for shapes whose faces are flat, the
// face's normal and the sun and sky on it come from its vertices.
const char* const kMeshLitFragment = R"(
in vec3 v_to_eye;
in vec3 v_normal;
in vec2 v_uv;
flat in vec4 v_color;
#ifdef FLAT_FACES
flat in vec3 v_face_normal;
flat in vec3 v_face_light;
#endif
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
#ifdef FLAT_FACES
  vec3 n = v_face_normal;
#else
  vec3 n = normalize(v_normal);
#endif
#if TEXTURED
  vec4 albedo = texture(u_texture, v_uv) * v_color;
#else
  vec4 albedo = v_color;
#endif
  vec3 to_eye = normalize(v_to_eye);
#ifdef FLAT_FACES
  vec3 light = v_face_light;
#else
  float lambert = max(dot(n, kLightDirection), 0.0);
  vec3 light = mix(kGround, kSky, n.y * 0.5 + 0.5) + lambert * kLightColor;
#endif
  vec3 half_way = normalize(kLightDirection + to_eye);
  // Powers by multiplication: pow() costs a log and an exp per pixel on a software rasteriser.
  float h = max(dot(n, half_way), 0.0);
  float h2 = h * h, h4 = h2 * h2, h8 = h4 * h4, h16 = h8 * h8;
  float shine = h16 * h16 * h8 * 0.22;  // h^40
  float e = 1.0 - max(dot(n, to_eye), 0.0);
  float rim = e * e * e * 0.12;
  vec3 color = albedo.rgb * light + vec3(shine + rim);
  o_color = vec4(color, albedo.a);
}
)";

// The discard keeps nearly invisible pixels from writing depth as well as colour. The limit lies
// just above one step of an 8-bit channel: under an opaque tint, a texel alpha of 1/255 (0.0039)
// goes and 2/255 (0.0078) stays.
const char* const kMeshUnlitFragment = R"(
in vec3 v_to_eye;
in vec3 v_normal;
in vec2 v_uv;
flat in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  o_color = texture(u_texture, v_uv) * v_color;
  if (o_color.a < 0.004) discard;
}
)";

// kSoftness, the world units either side of a shadow's edge, comes in front of both stages.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 a_position;  // the unit quad, x-y in -0.5..0.5
layout(location = 3) in vec4 i_center;     // ground point, yaw in radians
layout(location = 4) in vec4 i_shape;      // half size x, half size z, corner radius, strength
uniform mat4 u_view_projection;
out vec2 v_local;
flat out vec4 v_shape;
void main() {
  vec2 extent = i_shape.xy + vec2(kSoftness);
  vec2 local = a_position.xy * 2.0 * extent;
  float c = cos(i_center.w), s = sin(i_center.w);
  // Engine yaw turns +z towards +x.
  vec3 offset = vec3(local.x * c + local.y * s, 0.0, -local.x * s + local.y * c);
  v_local = local;
  v_shape = i_shape;
  gl_Position = u_view_projection * vec4(i_center.xyz + offset, 1.0);
}
)";

// d is the signed distance to a rounded rectangle, negative inside. For half sizes of 1, a radius
// of 0.2 and the point (1, 0), q is (0.2, -0.8) and d is 0.2 + 0 - 0.2 = 0, right on the edge.
// There a is 0.5, and squaring it leaves a quarter of the strength, which thins the outer half of
// the fade. The shadow reaches zero at d = kSoftness, exactly the margin the vertex stage adds to
// the quad, so both stages need the same value, and it must be above zero for smoothstep to be
// defined.
const char* const kShadowFragment = R"(
in vec2 v_local;
flat in vec4 v_shape;
out vec4 o_color;
void main() {
  vec2 q = abs(v_local) - v_shape.xy + vec2(v_shape.z);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.z;
  float a = 1.0 - smoothstep(-kSoftness, kSoftness, d);
  o_color = vec4(0.02, 0.02, 0.06, a * a * v_shape.w);
}
)";

// Builds the billboard from the camera's right and up vectors, so the quad always lies parallel to
// the view plane. Both need unit length for i_point.w to be the drop's full width in world units:
// the quad's corners are only 0.5 from its middle. v_corner doubles that to -1..1, so the round
// edge is at length 1 in the fragment stage.
const char* const kParticleVertex = R"(
layout(location = 0) in vec3 a_position;  // the unit quad
layout(location = 3) in vec4 i_point;     // centre, size
layout(location = 4) in vec4 i_color;
uniform mat4 u_view_projection;
uniform vec3 u_camera_right;
uniform vec3 u_camera_up;
out vec2 v_corner;
flat out vec4 v_color;
void main() {
  vec3 world = i_point.xyz + (u_camera_right * a_position.x + u_camera_up * a_position.y) * i_point.w;
  v_corner = a_position.xy * 2.0;
  v_color = i_color;
  gl_Position = u_view_projection * vec4(world, 1.0);
}
)";

// Works on the squared distance first, so the square root is taken only for pixels inside the
// circle. The rim fades over the outer fifth of the radius: at 0.9 the alpha is halved, and at 1
// it is gone. The glint mixes in at most 45 % white and ends 0.45 away from its centre.
const char* const kParticleFragment = R"(
in vec2 v_corner;
flat in vec4 v_color;
out vec4 o_color;
void main() {
  // Outside the drop first, before any shading: the quad's corners are a fifth of its pixels.
  float r2 = dot(v_corner, v_corner);
  if (r2 >= 1.0) discard;
  float a = 1.0 - smoothstep(0.8, 1.0, sqrt(r2));
  // A glint towards the top-left makes the drop read as wet paint.
  float glint = 1.0 - smoothstep(0.0, 0.45, length(v_corner - vec2(-0.35, 0.35)));
  o_color = vec4(mix(v_color.rgb, vec3(1.0), glint * 0.45), v_color.a * a);
}
)";

// The vertices arrive already projected, so no matrix is applied. Their w is passed on as it is,
// which the GPU needs for clipping and for perspective-correct texture coordinates. The colour is
// not flat here, unlike in the instanced shaders, so it can change along a ribbon.
const char* const kRibbonVertex = R"(
layout(location = 0) in vec4 a_clip;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = a_clip;
}
)";

// There is no discard: a pixel with zero alpha still reaches blending, and would write depth if
// depth writes were on.
const char* const kRibbonFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  o_color = texture(u_texture, v_uv) * v_color;
}
)";

// Maps pixels to clip space: on a screen 400 wide, x = 100 gives 100 / 400 * 2 - 1 = -0.5. The xy
// of a_shape differs from corner to corner and interpolates to each pixel's offset from the
// centre, while its zw and a_round should be equal at all corners of a quad, or the outline would
// bend across it.
const char* const kInterfaceVertex = R"(
layout(location = 0) in vec2 a_position;  // pixels, origin bottom-left
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;     // position from the rect's centre, half size
layout(location = 4) in vec2 a_round;     // corner radius, shadow softness (0: a sharp shape)
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
out vec2 v_round;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_shape = a_shape;
  v_round = a_round;
  gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// With radius and softness both zero the outline test is skipped and the texture's alpha alone
// decides. Otherwise d is the distance to the rounded edge in pixels, negative inside. A sharp
// shape gets an antialiased rim one pixel wide: coverage is 1 at d = -0.5, 0.5 at d = 0 and 0 at d
// = 0.5. A shadow fades over its softness on both sides instead, so its quad has to reach that far
// beyond the rectangle.
const char* const kInterfaceFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
in vec2 v_round;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  vec4 color = texture(u_texture, v_uv) * v_color;
  if (v_round.x > 0.0 || v_round.y > 0.0) {
    vec2 q = abs(v_shape.xy) - v_shape.zw + vec2(v_round.x);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_round.x;
    float coverage = v_round.y > 0.0 ? 1.0 - smoothstep(-v_round.y, v_round.y, d)
                                     : clamp(0.5 - d, 0.0, 1.0);
    color.a *= coverage;
  }
  if (color.a <= 0.0) discard;
  o_color = color;
}
)";

// Needs no vertex attributes, just a draw of three vertices. IDs 0, 1 and 2 give p = (0, 0), (2,
// 0) and (0, 2), hence the clip corners (-1, -1), (3, -1) and (-1, 3). Clipping leaves the whole
// screen with v_uv running from 0 to 1, without the diagonal seam of two triangles.
const char* const kPostVertex = R"(
out vec2 v_uv;
void main() {
  // One triangle that covers the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The same triangle as kPostVertex, but with z equal to w, which puts it at depth 1 under the
// default depth range. Over a depth buffer cleared to 1, the depth test must let equal values pass
// or nothing of the backdrop shows.
const char* const kBackdropVertex = R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// For a colour channel of 0.4, the red of the gradient runs from 0.28 at the bottom to 0.6 at the
// top. The glow adds up to 0.35 of u_color, 0.14 here, at (0.5, 0.62). Scaling y by 0.8 stretches
// it upwards in v_uv: it fades out 0.7 away sideways but 0.875 away vertically.
const char* const kBackdropFragment = R"(
in vec2 v_uv;
uniform vec3 u_color;
uniform float u_glow;  // 1 behind the arena; 0 in the bars beside it, where it would not line up
out vec4 o_color;
void main() {
  // Lighter above, deeper below, with a faint glow behind the middle of the arena.
  vec3 top = u_color * 1.45 + vec3(0.02, 0.03, 0.06);
  vec3 bottom = u_color * 0.7;
  vec3 c = mix(bottom, top, smoothstep(0.0, 1.0, v_uv.y));
  float glow = 1.0 - smoothstep(0.0, 0.7, length((v_uv - vec2(0.5, 0.62)) * vec2(1.0, 0.8)));
  o_color = vec4(c + u_color * 0.35 * glow * u_glow, 1.0);
}
)";

// The backdrop's picture, texel for texel (point sampled), at the far plane like the gradient.
const char* const kBackdropPictureFragment = R"(
in vec2 v_uv;
uniform sampler2D u_picture;
out vec4 o_color;
void main() {
  o_color = texture(u_picture, v_uv);
}
)";

// The colour grading (kGrade, kGradeOffset, kVignette) and FXAA (1 or 0) come in front as
// constants.
const char* const kPostCommon = R"(
in vec2 v_uv;
uniform sampler2D u_scene;         // point sampled: taps on texel centres
uniform sampler2D u_scene_linear;  // the same picture, filtered: taps between them
uniform vec2 u_texel;
out vec4 o_color;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

// The luma of the pixel's four diagonal neighbours: nw, ne, sw, se.
vec4 corner_luma() {
  return vec4(luma(textureOffset(u_scene, v_uv, ivec2(-1, -1)).rgb),
              luma(textureOffset(u_scene, v_uv, ivec2(1, -1)).rgb),
              luma(textureOffset(u_scene, v_uv, ivec2(-1, 1)).rgb),
              luma(textureOffset(u_scene, v_uv, ivec2(1, 1)).rgb));
}

// True where the luma range of the pixel and its diagonal neighbours calls for smoothing.
bool edge_between(vec3 m, vec4 corners) {
  float lm = luma(m);
  float lo = min(lm, min(min(corners.x, corners.y), min(corners.z, corners.w)));
  float hi = max(lm, max(max(corners.x, corners.y), max(corners.z, corners.w)));
  return hi - lo >= max(0.0312, hi * 0.125);
}

// The pixel, true where it is on an edge.
bool on_edge(out vec3 m) {
  m = texture(u_scene, v_uv).rgb;
  return edge_between(m, corner_luma());
}

// An edge pixel: the blend of two filtered taps along its edge, from the corners' luma.
vec3 smoothed(vec4 l) {
  vec2 dir = vec2(-((l.x + l.y) - (l.z + l.w)), (l.x + l.z) - (l.y + l.w));
  float reduce = max((l.x + l.y + l.z + l.w) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * u_texel;
  return 0.5 * (texture(u_scene_linear, v_uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                texture(u_scene_linear, v_uv + dir * (2.0 / 3.0 - 0.5)).rgb);
}

// The window's 8-bit channels clamp what this returns.
vec3 grade(vec3 c) {
  vec2 d = v_uv - 0.5;
  float dim = 1.0 - kVignette * smoothstep(0.25, 0.9, dot(d, d) * 2.2);
  return (kGrade * c + kGradeOffset) * dim;
}
)";

// FXAA has to be a preprocessor define, since #if cannot see a GLSL const. A discarded pixel
// changes neither colour nor stencil, which is how the edge pass can tell it from the graded ones.
// The contrast needed for an edge grows with brightness: where the brightest luma is 0.8 the range
// must reach 0.1, while at 0.2 the floor of 0.0312 applies. With FXAA at 0 each pixel costs one
// tap and none is left over.
const char* const kPostFlatFragment = R"(
void main() {
#if FXAA
  vec3 m;
  if (on_edge(m)) discard;
#else
  vec3 m = texture(u_scene, v_uv).rgb;
#endif
  o_color = vec4(grade(m), 1.0);
}
)";

// Only the pixels the flat pass left: each is the blend of two filtered taps along its edge.
const char* const kPostEdgeFragment = R"(
void main() {
  o_color = vec4(grade(smoothed(corner_luma())), 1.0);
}
)";

// The flat and the edge pass in one: the same tests and taps, the smoothing in a branch.
const char* const kPostOnePassFragment = R"(
void main() {
  vec3 m = texture(u_scene, v_uv).rgb;
  vec4 corners = corner_luma();
  if (edge_between(m, corners)) m = smoothed(corners);
  o_color = vec4(grade(m), 1.0);
}
)";

}  // namespace engine::gl::shaders
