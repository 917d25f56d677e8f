/*
 * Turns the world's meshes, sprites, lines and shadows into lists once, then draws those lists
 * with OpenGL for each camera that asks. collect has to run first: it sorts and batches the
 * objects and keeps a layer beside each, so that draw can filter the same lists by a camera's
 * culling mask without touching the world again. In draw, opaque meshes come first with depth
 * writes on, then shadows, sprites, transparent meshes, particles and lines are blended over them.
 * Instanced batches share one buffer and ribbons another, both refilled for each upload, and the
 * scratch vectors for quads and culled batches are shared between passes too.
 */
#include "platform/gl/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/gl/particle_field.h"
#include "platform/gl/shaders.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/screen_line.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"

namespace engine::gl {
namespace {

// The sun comes from above, behind the camera's left shoulder, so the faces turned to the
// player are lit and shadows fall away from them.
const Vec3 kLightDirection = glm::normalize(Vec3{-0.35f, 0.85f, -0.45f});
// Balanced so a pale floor facing up stays below white after the colour grading.
const Vec3 kLightColor{0.52f, 0.5f, 0.47f};
// These lighting values reach the shaders as constants in the source text (light_constants), not
// as uniforms, so they are fixed once the programs are built.
const Vec3 kSky{0.38f, 0.4f, 0.46f};
const Vec3 kGround{0.26f, 0.24f, 0.27f};
constexpr float kShadowSoftness = 0.025f;  // world units either side of a shadow's edge
constexpr float kDebugLineWidth = 0.012f;  // world units
// Stands in for a mesh or line without a material, so collect can always read a colour and a
// texture.
const MaterialPtr kDefaultMaterial = make_material("Default", {0.8f, 0.8f, 0.82f, 1});

Vec4 to_vec4(Color c) {
  return {c.r, c.g, c.b, c.a};
}

// Keeps a composite object to one footprint: a child under an enabled, casting mesh adds none of
// its own. The walk starts at the parent, so the object's own renderer does not count, and it goes
// all the way to the root.
bool has_shadow_casting_ancestor(const GameObject& object) {
  for (Transform* t = object.transform().parent(); t; t = t->parent()) {
    auto* r = t->game_object().get_component<MeshRenderer>();
    if (r && r->enabled() && r->casts_shadow) return true;
  }
  return false;
}

// How far a mesh reaches from its centre, in world units.
float reach(const Mat4& model, MeshShape shape) {
  // Half the box's diagonal times the longest model column, which gives the radius of a sphere
  // round the mesh at its largest scale. Half extents of 0.5 each and a scale of (2, 1, 1) give
  // 0.87 * 2 = 1.73.
  return glm::length(MeshLibrary::half_extents(shape)) *
         std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                   glm::length(Vec3(model[2]))});
}

// A soft footprint under a mesh: strong where it touches the floor, fading as it rises.
std::optional<Vec4> shadow_shape(const MeshRenderer& r, float floor, Vec4& center) {
  const Transform& t = r.transform();
  const Vec3 scale = glm::abs(t.lossy_scale());
  // Absolute scale, because a mirrored object has negative factors that would turn the extents
  // inside out. The extents stay along the object's own axes; of its rotation only the yaw goes
  // into the footprint.
  const Vec3 half = MeshLibrary::half_extents(r.shape) * scale;
  const Vec3 p = t.position();
  const float bottom = p.y - half.y;
  const float height = bottom - floor;
  // The 0.01 lets an object that rests on the floor, or sinks into it by a hair, keep its shadow.
  // Flat extents, deeper sinking and objects wholly below the floor give none.
  if (half.x <= 0 || half.z <= 0 || height < -0.01f || p.y + half.y < floor) return std::nullopt;
  const float size = std::max(half.x, half.z);
  // The shadow fades over four times the larger half extent. With size 0.5 the range is 2.05: full
  // strength on the floor, half at a height of 1.025, nothing from 2.05 up.
  const float fade = std::clamp(1 - height / (size * 4 + 0.05f), 0.0f, 1.0f);
  if (fade <= 0) return std::nullopt;
  const Vec3 f = t.forward();
  // Heading about the vertical axis, zero when the object faces along +z.
  const float yaw = std::atan2(f.x, f.z);
  float radius = 0, grow = 1, strength = 0.42f;
  switch (r.shape) {
    case MeshShape::Sphere:
    case MeshShape::Cylinder:
    case MeshShape::Capsule:
      // The same 1.1 as grow, so the radius equals the shorter grown half side and a round mesh
      // gets a round outline: a half extent of 0.5 gives 0.55 for both.
      radius = std::min(half.x, half.z) * 1.1f;
      grow = 1.1f;
      strength = 0.55f;
      break;
    case MeshShape::RoundedBox:
      radius = std::min(half.x, half.z) * 0.4f;
      break;
    default:
      radius = std::min(half.x, half.z) * 0.15f;
      break;
  }
  // Light from the side throws the shadow of a raised object away from it.
  const Vec2 shift = -Vec2(kLightDirection.x, kLightDirection.z) * std::max(height, 0.0f);
  // Packs the yaw into w. The light direction points towards the sun, hence the minus in shift: at
  // height 1 the centre moves by about (0.34, 0.44) in x and z. The small lift keeps the quad from
  // sharing the floor's exact depth.
  center = {p.x + shift.x, floor + 0.0008f, p.z + shift.y, yaw};
  // Half width, half depth, corner radius and strength, in the order the shadow quads carry them.
  return Vec4{half.x * grow, half.z * grow, radius, strength * fade};
}

// Text put in front of a shader's source. FLAT_FACES is either defined or absent, unlike TEXTURED,
// which is defined as 1 or 0.
std::string light_constants(bool flat_faces) {
  return glsl_constant("kLightDirection", kLightDirection) +
         glsl_constant("kLightColor", kLightColor) + glsl_constant("kSky", kSky) +
         glsl_constant("kGround", kGround) + (flat_faces ? "#define FLAT_FACES\n" : "");
}

std::string lit_vertex(bool flat_faces) {
  return light_constants(flat_faces) + shaders::kMeshVertex;
}

// flat_faces has to match the vertex shader it is linked with: the constructor pairs true with
// lit_vertex(true) and the default with the bare kMeshVertex.
std::string lit_fragment(bool textured, bool flat_faces = false) {
  return light_constants(flat_faces) + "#define TEXTURED " + (textured ? "1" : "0") + "\n" +
         shaders::kMeshLitFragment;
}

// Shapes whose every face is flat, each with its own vertices.
bool flat_faced(MeshShape shape) {
  return shape == MeshShape::Box || shape == MeshShape::Plane || shape == MeshShape::Quad;
}

// Put before both the vertex and the fragment source, so the two stages work with the same edge
// width.
std::string with_softness(const char* source) {
  return glsl_constant("kSoftness", kShadowSoftness) + source;
}

}  // namespace

// The inverse transpose keeps normals perpendicular to their surface under uneven scale: a scale
// of (2, 1, 1) scales normals by (0.5, 1, 1). Each column is padded to a Vec4, the stride
// bind_instance_attributes steps by.
SceneRenderer::Instance::Instance(const Mat4& model, Vec4 color, Vec4 uv)
    : model(model), color(color), uv(uv) {
  const glm::mat3 normals = glm::inverseTranspose(glm::mat3(model));
  for (int column = 0; column < 3; ++column) normal_matrix[column] = Vec4(normals[column], 0);
}

// Needs a current GL context. The lit shader exists in four builds, with or without a picture and
// for smooth or flat faces, so that draw_instances picks a program per batch instead of branching
// per pixel.
SceneRenderer::SceneRenderer(bool gles, MeshLibrary& meshes, TextureCache& textures)
    : meshes_(meshes),
      textures_(textures),
      lit_("mesh", shaders::kMeshVertex, lit_fragment(true).c_str(), gles),
      lit_plain_("mesh (no picture)", shaders::kMeshVertex, lit_fragment(false).c_str(), gles),
      lit_flat_("mesh (flat faces)", lit_vertex(true).c_str(), lit_fragment(true, true).c_str(),
                gles),
      lit_flat_plain_("mesh (flat faces, no picture)", lit_vertex(true).c_str(),
                      lit_fragment(false, true).c_str(), gles),
      unlit_("decal", shaders::kMeshVertex, shaders::kMeshUnlitFragment, gles),
      shadow_("shadow", with_softness(shaders::kShadowVertex).c_str(),
              with_softness(shaders::kShadowFragment).c_str(), gles),
      particle_("particle", shaders::kParticleVertex, shaders::kParticleFragment, gles),
      ribbon_("ribbon", shaders::kRibbonVertex, shaders::kRibbonFragment, gles) {
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  instance_buffer_ = buffers[0];
  ribbon_buffer_ = buffers[1];
  glGenVertexArrays(1, &ribbon_vao_);
  // The vertex array remembers these pointers together with the buffer bound while they are set,
  // so draw_ribbons only binds the array and refills the buffer.
  glBindVertexArray(ribbon_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, ribbon_buffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                        reinterpret_cast<void*>(offsetof(RibbonVertex, clip)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                        reinterpret_cast<void*>(offsetof(RibbonVertex, uv)));
  glEnableVertexAttribArray(2);
  // GL_TRUE maps the bytes to 0..1, so 255 arrives in the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RibbonVertex),
                        reinterpret_cast<void*>(offsetof(RibbonVertex, color)));
  glBindVertexArray(0);
  // A sampler uniform belongs to its program and keeps its value, so unit 0 is set once here; the
  // draw methods bind their textures to that unit.
  for (ShaderProgram* p : {&lit_, &lit_flat_, &unlit_, &ribbon_}) {
    p->use();
    p->set("u_texture", 0);
  }
}

// The GL context must still be current here.
SceneRenderer::~SceneRenderer() {
  GLuint buffers[2] = {instance_buffer_, ribbon_buffer_};
  glDeleteBuffers(2, buffers);
  glDeleteVertexArrays(1, &ribbon_vao_);
}

// Rebuilds every list from the world's present state. Nothing here depends on a camera, so one
// call serves all the draws that follow until the world changes.
void SceneRenderer::collect(World& world) {
  opaque_.clear();
  transparent_.clear();
  sprites_.clear();
  shadows_.clear();
  shadow_layers_.clear();
  worn_targets_.clear();
  screen_lines_.clear();
  world_lines_.clear();
  debug_lines_.clear();

  floor_height_ = 0;
  const GameObject* ground = world.find_with_tag("Ground");
  if (ground) {
    const auto* r = ground->get_component<MeshRenderer>();
    // The floor is the top of the ground mesh: the middle of its upper face taken into world
    // space. A half extent of 0.5 with a y scale of 0.2 at y = 0 puts it at 0.1. Ground without a
    // mesh uses its position, and no ground at all means 0.
    floor_height_ =
        r ? ground->transform().transform_point({0, MeshLibrary::half_extents(r->shape).y, 0}).y
          : ground->transform().position().y;
  }

  // Held one by one before batching, with the reach worked out once, so the sort does not compute
  // it again for each comparison.
  struct Opaque {
    MeshShape shape;
    TexturePtr texture;
    Instance instance;
    int layer;
    float reach;
  };
  std::vector<Opaque> opaque;
  for (MeshRenderer* r : world.find_components<MeshRenderer>()) {
    if (!r->enabled()) continue;
    const Material& m = r->material() ? *r->material() : *kDefaultMaterial;
    Instance instance{r->transform().local_to_world(),
                      to_vec4(m.color),
                      {m.texture_scale.x, m.texture_scale.y, 0, 0}};
    const TexturePtr& texture = m.texture;
    // Notes textures that a camera renders into and an enabled mesh wears, whatever its layer or
    // place. The pointers are raw, so the list relies on the materials keeping those textures
    // alive.
    if (m.texture && m.texture->render_target) worn_targets_.push_back(m.texture.get());
    const int layer = r->game_object().layer();
    // The small tolerance treats an alpha that rounding left just under 1 as opaque, while one
    // 8-bit step down (254/255 = 0.996) already counts as see-through. Transparent meshes keep
    // their position for the sort in draw.
    if (m.color.a < 0.999f) {
      transparent_.push_back({r->shape, texture, instance, r->transform().position(), layer});
    } else {
      opaque.push_back({r->shape, texture, instance, layer, reach(instance.model, r->shape)});
    }
    // The ground would shade itself, and planes and quads have no body to throw a footprint;
    // children of a caster are covered by it.
    if (r->casts_shadow && &r->game_object() != ground && r->shape != MeshShape::Plane &&
        r->shape != MeshShape::Quad && !has_shadow_casting_ancestor(r->game_object())) {
      Vec4 center;
      if (auto shape = shadow_shape(*r, floor_height_, center)) {
        shadows_.push_back({center, *shape});
        shadow_layers_.push_back(layer);
      }
    }
  }

  // Small objects first, the floor and walls last: what stands in front of something is then
  // mostly drawn before it, and the depth test spares the shading of the pixels it hides.
  std::stable_sort(opaque.begin(), opaque.end(),
                   [](const Opaque& a, const Opaque& b) { return a.reach < b.reach; });
  for (const Opaque& o : opaque) {
    // One batch per pair of shape and texture, since a single instanced call can bind only one of
    // each. Instances arrive in order of reach, so each batch stays sorted inside.
    auto it = std::find_if(opaque_.begin(), opaque_.end(), [&](const Batch& b) {
      return b.shape == o.shape && b.texture == o.texture;
    });
    if (it == opaque_.end()) it = opaque_.insert(opaque_.end(), {o.shape, o.texture, {}, {}});
    it->add(o.instance, o.layer);
  }
  // The last instance of a batch has its largest reach, so a batch holding one huge wall goes late
  // even if its other members are small.
  std::stable_sort(opaque_.begin(), opaque_.end(), [](const Batch& a, const Batch& b) {
    return reach(a.instances.back().model, a.shape) < reach(b.instances.back().model, b.shape);
  });

  for (SpriteRenderer* s : world.find_components<SpriteRenderer>()) {
    if (!s->enabled() || !s->sprite || !s->sprite->texture || s->color.a <= 0) continue;
    const TexturePtr& texture = s->sprite->texture;
    // glm::scale multiplies on the right, so the sprite's size stretches the quad along its own
    // axes before the object's transform applies.
    Mat4 model = glm::scale(s->transform().local_to_world(), Vec3(s->size.x, s->size.y, 1));
    const int layer = s->game_object().layer();
    // Batched by texture alone, as every sprite is a quad; batches are drawn in the order in which
    // their textures first turn up.
    auto it = std::find_if(sprites_.begin(), sprites_.end(),
                           [&](const Batch& b) { return b.texture == texture; });
    if (it == sprites_.end())
      it = sprites_.insert(sprites_.end(), {MeshShape::Quad, texture, {}, {}});
    it->add({model, to_vec4(s->color), {1, 1, 0, 0}}, layer);
  }

  for (ScreenLine* line : world.find_components<ScreenLine>()) {
    if (!line->enabled() || !line->active() || line->points().size() < 2) continue;
    LineLook look;
    look.width_pixels = line->width();
    // Without a texture of real size the aspect keeps its default of 1. The cast avoids
    // whole-number division: 16 x 64 gives 0.25, not 0.
    if (const TexturePtr& t = line->texture(); t && t->width > 0 && t->height > 0)
      look.texture_aspect = static_cast<float>(t->width) / t->height;
    look.texture_scale = line->texture_scale();
    look.texture_offset = line->texture_offset();
    look.color = line->color();
    screen_lines_.push_back(
        {line->points(), textures_.get(line->texture()), look, line->game_object().layer()});
  }

  for (LineRenderer* line : world.find_components<LineRenderer>()) {
    if (!line->enabled() || line->positions.size() < 2) continue;
    const Material& m = line->material ? *line->material : *kDefaultMaterial;
    world_lines_.push_back({line->positions, line->width, m.color, textures_.get(m.texture),
                            line->game_object().layer()});
  }

  // Each debug line becomes a world line of two points. The layer 0 is a filler, as draw does not
  // test debug lines against the mask.
  if (world.debug_lines().shown)
    for (const DebugLines::Line& line : world.debug_lines().lines())
      debug_lines_.push_back(
          {{line.from, line.to}, kDebugLineWidth, line.color, textures_.get(nullptr), 0});
}

// Expects the mesh's vertex array to be bound, since that is what records the pointers. Locations
// 3 to 6 take the model, 7 the colour, 8 the uv and 9 to 11 the normal matrix, matching the mesh
// shaders. `first` shifts the pointers to the batch's own instances in the shared buffer, which
// works without a base-instance draw call, something OpenGL ES 3.0 lacks.
void SceneRenderer::bind_instance_attributes(GLuint buffer, size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const size_t base = first * sizeof(Instance);
  // The model's columns are read from the start of Instance, so model has to stay its first
  // member.
  for (int column = 0; column < 4; ++column) {
    glEnableVertexAttribArray(3 + column);
    glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + sizeof(Vec4) * column));
    // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
    glVertexAttribDivisor(3 + column, 1);
  }
  glEnableVertexAttribArray(7);
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, color)));
  glVertexAttribDivisor(7, 1);
  glEnableVertexAttribArray(8);
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, uv)));
  glVertexAttribDivisor(8, 1);
  for (int column = 0; column < 3; ++column) {
    glEnableVertexAttribArray(9 + column);
    glVertexAttribPointer(
        9 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
        reinterpret_cast<void*>(base + offsetof(Instance, normal_matrix) + sizeof(Vec4) * column));
    glVertexAttribDivisor(9 + column, 1);
  }
}

// Returns either the argument itself or culled_, which the next call overwrites, so use the result
// before calling again. Batch order is kept.
const std::vector<SceneRenderer::Batch>& SceneRenderer::visible(const std::vector<Batch>& batches,
                                                                const Camera& camera, Vec2 size) {
  const LayerMask mask = camera.culling_mask;
  // Only cameras that render into a texture test against the frustum; for the others the layer
  // mask alone decides.
  const bool picture = camera.target_texture != nullptr;
  if (mask == kAllLayers && !picture) return batches;
  // In view: the instance's bounding sphere reaches into the camera's frustum (a sphere round
  // the mesh's box, tested against the view cone's planes with a margin).
  const Mat4 view = camera.view_matrix();
  const float tan_half = std::tan(glm::radians(camera.field_of_view) * 0.5f);
  const float aspect = size.y > 0 ? size.x / size.y : 1;
  auto in_view = [&](const Instance& instance, MeshShape shape) {
    const Vec3 half = MeshLibrary::half_extents(shape);
    const float scale =
        std::max({glm::length(Vec3(instance.model[0])), glm::length(Vec3(instance.model[1])),
                  glm::length(Vec3(instance.model[2]))});
    const float radius = glm::length(half) * scale;
    // The model's fourth column is the mesh's centre; in view space its z grows with distance
    // ahead of the camera.
    const Vec3 p = Vec3(view * instance.model[3]);
    if (p.z + radius < camera.near_clip || p.z - radius > camera.far_clip) return false;
    // A shifted lens sees further to one side than the cone round its axis.
    const float reach_y = std::max(p.z, 0.0f) * tan_half * (1 + 2 * std::abs(camera.lens_shift.y));
    const float reach_x =
        std::max(p.z, 0.0f) * tan_half * aspect * (1 + 2 * std::abs(camera.lens_shift.x));
    // A sphere touches a side plane at radius / cos(half angle) beyond the view's edge, so 1.5 is
    // enough for half angles up to about 48 degrees.
    const float margin = radius * 1.5f;  // covers the slant of the side planes
    return std::abs(p.x) <= reach_x + margin && std::abs(p.y) <= reach_y + margin;
  };
  culled_.clear();
  for (const Batch& b : batches) {
    Batch kept{b.shape, b.texture, {}, {}};
    for (size_t i = 0; i < b.instances.size(); ++i)
      if ((mask & Layers::bit(b.layers[i])) && (!picture || in_view(b.instances[i], b.shape)))
        kept.add(b.instances[i], b.layers[i]);
    // An emptied batch is dropped, which saves a draw call with no instances.
    if (!kept.instances.empty()) culled_.push_back(std::move(kept));
  }
  return culled_;
}

// Uploads the instances of all batches in one go, then draws batch by batch, moving `first` along.
// The programs' uniforms must be set beforehand. A null `plain` sends batches without a texture
// through `textured` as well.
void SceneRenderer::draw_instances(const std::vector<Batch>& batches, ShaderProgram& textured,
                                   ShaderProgram* plain, GLuint buffer, DrawStats& stats,
                                   bool lit) {
  std::vector<Instance> all;
  for (const Batch& b : batches) all.insert(all.end(), b.instances.begin(), b.instances.end());
  if (all.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Gives the buffer fresh storage, so the driver need not wait for earlier draws that still read
  // the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Instance)), all.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  size_t first = 0;
  const ShaderProgram* in_use = nullptr;
  for (const Batch& b : batches) {
    const ShaderProgram* program = plain && !b.texture ? plain : &textured;
    // For lit drawing the shape overrides the programs passed in: a box without a texture takes
    // lit_flat_plain_, a textured sphere stays with lit_.
    if (lit && flat_faced(b.shape)) program = b.texture ? &lit_flat_ : &lit_flat_plain_;
    if (program != in_use) program->use();
    in_use = program;
    const MeshLibrary::Mesh& mesh = meshes_.mesh(b.shape);
    glBindVertexArray(mesh.vao);
    // Set again for each batch, because meshes of one shape share a vertex array that still holds
    // the offsets of its last use.
    bind_instance_attributes(buffer, first);
    glBindTexture(GL_TEXTURE_2D, textures_.get(b.texture));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(b.instances.size()));
    ++stats.draw_calls;
    stats.instances += static_cast<int>(b.instances.size());
    // Has to follow the order of the upload above, or later batches would read their neighbours'
    // instances.
    first += b.instances.size();
  }
  glBindVertexArray(0);
}

// Draws the footprints on the camera's layers as one set of quads. Blending and depth offset come
// from draw, which sets them before the call.
void SceneRenderer::draw_shadows(const Mat4& view_projection, LayerMask mask, DrawStats& stats) {
  quads_scratch_.clear();
  for (size_t i = 0; i < shadows_.size(); ++i)
    if (mask == kAllLayers || (mask & Layers::bit(shadow_layers_[i])))
      quads_scratch_.push_back({shadows_[i].center, shadows_[i].shape});
  if (quads_scratch_.empty()) return;
  shadow_.use();
  shadow_.set("u_view_projection", view_projection);
  quads_.draw(quads_scratch_);
  ++stats.draw_calls;
}

void SceneRenderer::draw_particles(const Camera& camera, const Mat4& view_projection,
                                   const ParticleField& particles, DrawStats& stats) {
  // The layer mask is applied by the particle field here, not by a `seen` test as for the lines.
  const std::vector<ParticleField::Drawn> drops = particles.drawn(camera.culling_mask);
  if (drops.empty()) return;
  quads_scratch_.clear();
  // Refills the scratch list that draw_shadows uses too; each pass clears it before filling, so
  // neither may count on its contents afterwards.
  for (const auto& d : drops)
    quads_scratch_.push_back({Vec4(d.position, d.size), to_vec4(d.color)});
  particle_.use();
  particle_.set("u_view_projection", view_projection);
  particle_.set("u_camera_right", camera.transform().right());
  particle_.set("u_camera_up", camera.transform().up());
  quads_.draw(quads_scratch_);
  ++stats.draw_calls;
  stats.instances += static_cast<int>(drops.size());
}

// The vertices are already in clip space, so no matrix is set. An empty list returns early, which
// covers lines for which the builders appended nothing.
void SceneRenderer::draw_ribbons(const std::vector<RibbonVertex>& vertices, GLuint texture,
                                 DrawStats& stats) {
  if (vertices.empty()) return;
  ribbon_.use();
  glBindVertexArray(ribbon_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, ribbon_buffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(RibbonVertex)),
               vertices.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  ++stats.draw_calls;
  glBindVertexArray(0);
}

// Call after collect, with the target framebuffer bound and a size whose height is not zero. The
// order of the passes matters, as everything after the opaque meshes blends with what is already
// there.
void SceneRenderer::draw(const Camera& camera, Vec2 size, bool screen_lines,
                         const ParticleField& particles, DrawStats& stats,
                         const std::function<void()>& behind_opaque) {
  const Mat4 view_projection = camera.projection_matrix(size.x / size.y) * camera.view_matrix();
  const Vec3 eye = camera.transform().position();
  const LayerMask mask = camera.culling_mask;
  auto seen = [mask](int layer) { return (mask & Layers::bit(layer)) != 0; };

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  // Front faces are wound clockwise here; with GL's default of counter-clockwise the culling would
  // remove the visible side.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  // Uniforms are kept per program, so all four builds need them. The transparent pass below relies
  // on the same values.
  for (ShaderProgram* p : {&lit_, &lit_plain_, &lit_flat_, &lit_flat_plain_}) {
    p->use();
    p->set("u_view_projection", view_projection);
    p->set("u_camera", eye);
  }
  draw_instances(visible(opaque_, camera, size), lit_, &lit_plain_, instance_buffer_, stats, true);
  // Runs once the opaque depth is known, so the callback can fill just the pixels still free. It
  // may change the depth test, which is why that is set again afterwards; culling stays off for
  // the passes that follow.
  if (behind_opaque) {
    glDisable(GL_CULL_FACE);
    behind_opaque();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  }

  // Everything after this is see-through and lies on or over what is already drawn.
  glEnable(GL_BLEND);
  // Alpha takes a source factor of 1 so that coverage adds up: 0.5 over 0.5 gives 0.75, where
  // GL_SRC_ALPHA would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Depth is still tested but no longer written, so opaque things hide see-through ones without
  // these hiding each other.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Negative values pull shadows and sprites towards the viewer in depth, so those lying on a
  // surface do not flicker against it.
  glPolygonOffset(-1, -4);
  draw_shadows(view_projection, mask, stats);
  unlit_.use();
  unlit_.set("u_view_projection", view_projection);
  draw_instances(visible(sprites_, camera, size), unlit_, nullptr, instance_buffer_, stats);
  glDisable(GL_POLYGON_OFFSET_FILL);

  if (!transparent_.empty()) {
    // Far to near, merged into one call wherever neighbours share shape and texture.
    std::vector<Transparent> sorted = transparent_;
    // Sorted in a copy, since the order depends on this camera's eye and the collected list serves
    // other cameras too. Equal distances keep their collected order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Transparent& a, const Transparent& b) {
      return glm::length(a.center - eye) > glm::length(b.center - eye);
    });
    std::vector<Batch> batches;
    for (const Transparent& t : sorted) {
      if (!seen(t.layer)) continue;
      // Merges only with the batch just before. Box, box, sphere, box makes three batches; adding
      // the last box to the first batch would draw it too early.
      if (batches.empty() || batches.back().shape != t.shape || batches.back().texture != t.texture)
        batches.push_back({t.shape, t.texture, {}, {}});
      batches.back().add(t.instance, t.layer);
    }
    // Without culling, the far inner faces of a see-through mesh would blend in with the near
    // ones.
    glEnable(GL_CULL_FACE);
    draw_instances(batches, lit_, &lit_plain_, instance_buffer_, stats, true);
    glDisable(GL_CULL_FACE);
  }

  draw_particles(camera, view_projection, particles, stats);

  for (const WorldLineDraw& line : world_lines_) {
    if (!seen(line.layer)) continue;
    std::vector<RibbonVertex> vertices;
    // The depth test is still on, so opaque meshes in front hide these lines, unlike the screen
    // and debug lines below.
    build_world_line(line.points, line.width, eye, view_projection, line.color, vertices);
    draw_ribbons(vertices, line.texture, stats);
  }

  if (screen_lines) {
    // The path is drawn over the scene: the player must see all of it, targets or not.
    glDisable(GL_DEPTH_TEST);
    for (const ScreenLineDraw& line : screen_lines_) {
      if (!seen(line.layer)) continue;
      std::vector<RibbonVertex> vertices;
      // The result can be ignored: on false nothing was appended, and draw_ribbons skips an empty
      // list.
      build_screen_line(line.points, view_projection, size, line.look, vertices);
      draw_ribbons(vertices, line.texture, stats);
    }
  }

  // Development rays go over everything, walls included.
  glDisable(GL_DEPTH_TEST);
  for (const WorldLineDraw& line : debug_lines_) {
    std::vector<RibbonVertex> vertices;
    build_world_line(line.points, line.width, eye, view_projection, line.color, vertices);
    draw_ribbons(vertices, line.texture, stats);
  }

  // glClear obeys the depth mask, so leaving it off would keep the next clear from resetting the
  // depth buffer.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace engine::gl
