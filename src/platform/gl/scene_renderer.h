#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/layers.h"
#include "platform/gl/draw_stats.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/mesh_library.h"
#include "platform/gl/quad_batch.h"
#include "platform/gl/ribbon_builder.h"
#include "platform/gl/shader_program.h"
#include "platform/gl/texture_cache.h"

namespace engine {
class Camera;
class World;
}  // namespace engine

namespace engine::gl {

class ParticleField;

// Draws the 3D scene: meshes batched into one instanced call per shape and texture, soft
// contact shadows on the floor, decal sprites, paint particles, world lines and the
// screen-space path lines. collect() gathers the frame once; draw() renders it for a camera.
class SceneRenderer {
 public:
  SceneRenderer(bool gles, MeshLibrary& meshes, TextureCache& textures);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  void collect(World& world);
  // The top of the object tagged "Ground" (0 without one): shadows and droplets land there.
  float floor_height() const { return floor_height_; }
  // Textures drawn by cameras that this frame's meshes wear.
  const std::vector<const Texture*>& camera_textures_worn() const { return worn_targets_; }
  // Renders into the bound target, `size` pixels. Screen lines only for screen cameras.
  // `behind_opaque` runs once the opaque objects are in the depth buffer and before anything
  // see-through: a background drawn there shades only the pixels that nothing covers.
  void draw(const Camera& camera, Vec2 size, bool screen_lines, const ParticleField& particles,
            DrawStats& stats, const std::function<void()>& behind_opaque = {});

  struct Instance {
    Instance(const Mat4& model, Vec4 color, Vec4 uv);
    Mat4 model;
    Vec4 color;
    Vec4 uv;  // scale xy, offset zw
    // The normals' matrix, the inverse transpose of the model's turn and scale: made here once
    // an instance, where the vertex shader would make it again for every vertex.
    Vec4 normal_matrix[3];
  };

 private:
  // Textures are looked up (and so loaded) only when a batch is drawn: the shop's ten ball
  // skins cost nothing in a frame where no camera draws them.
  struct Batch {
    MeshShape shape;
    TexturePtr texture;
    std::vector<Instance> instances;
    std::vector<int> layers;  // each instance's object layer, for the cameras' culling masks
    void add(const Instance& instance, int layer) {
      instances.push_back(instance);
      layers.push_back(layer);
    }
  };
  struct Transparent {
    MeshShape shape;
    TexturePtr texture;
    Instance instance;
    Vec3 center;
    int layer;
  };
  struct Shadow {
    Vec4 center;  // ground point, yaw
    Vec4 shape;   // half x, half z, corner radius, strength
  };
  struct ScreenLineDraw {
    std::vector<Vec3> points;
    GLuint texture;
    LineLook look;
    int layer;
  };
  struct WorldLineDraw {
    std::vector<Vec3> points;
    float width;
    Color color;
    GLuint texture;
    int layer;
  };

  // The instances a camera draws: those on its mask's layers and, for a camera that draws
  // into a texture (a small picture of a few objects), only those in its view. A screen
  // camera with the usual mask draws all of them, without a copy.
  const std::vector<Batch>& visible(const std::vector<Batch>& batches, const Camera& camera,
                                    Vec2 size);
  // Batches without a picture go through `plain` where one is given; `lit` ones of flat-faced
  // shapes through the flat-faced lit programs.
  void draw_instances(const std::vector<Batch>& batches, ShaderProgram& textured,
                      ShaderProgram* plain, GLuint buffer, DrawStats& stats, bool lit = false);
  void bind_instance_attributes(GLuint buffer, size_t first);
  void draw_shadows(const Mat4& view_projection, LayerMask mask, DrawStats& stats);
  void draw_particles(const Camera& camera, const Mat4& view_projection,
                      const ParticleField& particles, DrawStats& stats);
  void draw_ribbons(const std::vector<RibbonVertex>& vertices, GLuint texture, DrawStats& stats);

  MeshLibrary& meshes_;
  TextureCache& textures_;
  ShaderProgram lit_, lit_plain_, lit_flat_, lit_flat_plain_, unlit_, shadow_, particle_, ribbon_;
  GLuint instance_buffer_ = 0, ribbon_buffer_ = 0;
  QuadBatch quads_;  // the shadows and the paint drops
  std::vector<QuadBatch::Quad> quads_scratch_;
  GLuint ribbon_vao_ = 0;

  float floor_height_ = 0;
  std::vector<const Texture*> worn_targets_;
  std::vector<Batch> opaque_;
  std::vector<Transparent> transparent_;
  std::vector<Batch> sprites_;
  std::vector<Shadow> shadows_;
  std::vector<int> shadow_layers_;  // parallel to shadows_
  std::vector<Batch> culled_;       // scratch of visible()
  std::vector<ScreenLineDraw> screen_lines_;
  std::vector<WorldLineDraw> world_lines_;
  std::vector<WorldLineDraw> debug_lines_;  // while the development views are on
};

}  // namespace engine::gl
