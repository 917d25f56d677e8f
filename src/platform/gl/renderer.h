#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/gl/draw_stats.h"
#include "platform/gl/font_atlas.h"
#include "platform/gl/framebuffer.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/interface_renderer.h"
#include "platform/gl/mesh_library.h"
#include "platform/gl/particle_field.h"
#include "platform/gl/scene_renderer.h"
#include "platform/gl/shader_program.h"
#include "platform/gl/texture_cache.h"
#include "platform/render/camera.h"
#include "platform/render/glyph_source.h"
#include "platform/render/image_source.h"
#include "platform/render/volume.h"
#include "platform/scene/play_area.h"

namespace engine {
class World;
}

namespace engine::gl {

// Draws a world with OpenGL: cameras that render into textures first (the live ball
// pictures; only those whose texture a raw image on screen or a mesh shows this frame, so
// pictures nobody looks at cost nothing), then the screen cameras in depth order, the first of them
// through the post-processing pass (FXAA, colour grading and vignette from the global volume) when
// it asks for it, and the interface on top. Needs a current GL context for its whole life.
class Renderer {
 public:
  // The sources decode pictures and rasterise text; they outlive the renderer.
  Renderer(bool gles, std::filesystem::path assets_root, const ImageSource& images,
           GlyphSource& glyphs);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // One frame into the default framebuffer of a `width` x `height` window: the world's screen
  // is drawn into the window's play area (PlayArea::fit), the bars around it show the backdrop of
  // the first camera that draws to the screen.
  void render(World& world, int width, int height);
  const DrawStats& last_frame() const { return stats_; }
  // The window's framebuffer, bars included, as RGBA rows from the top (call after render,
  // before the swap).
  std::vector<uint8_t> read_pixels(int width, int height) const;
  // Waits until everything asked of the GL so far has been drawn.
  void finish() const { glFinish(); }
  const ParticleField& particles() const { return particles_; }

  // How the backdrop and the smoothing are drawn; both give the same picture. Copied: the
  // backdrop's picture copied under the scene and the smoothing in a stencilled pass of its own,
  // cheapest where the driver copies a picture as plain memory and runs both sides of every
  // branch (Mesa's software rasteriser). Drawn: the picture drawn as one triangle behind the
  // opaque objects and the post chain one pass with the smoothing in a branch, cheapest where a
  // copy between framebuffers ends the driver's render pass and the passes cost more than the
  // branch (a browser's WebGL over ANGLE). Drawn in a browser, copied elsewhere.
  enum class PassStyle { Copied, Drawn };
  void set_pass_style(PassStyle style) { pass_style_ = style; }
  PassStyle pass_style() const { return pass_style_; }

 private:
  void draw_camera(const Camera& camera, Vec2 size, bool screen, bool clear_colour);
  // The backdrop's gradient, drawn once into its own picture for its colour and size and copied
  // under each frame's scene from there: a copy costs the software rasteriser a fraction of
  // shading the gradient again.
  void copy_backdrop(const Color& colour, Vec2 size);
  // The same picture (made here when its colour or size changed) drawn at the far plane, into
  // every pixel that the depth buffer still has free.
  void draw_backdrop_behind(const Color& colour, Vec2 size);
  // The backdrop's picture for this colour and size, drawn anew only when either changed.
  void update_backdrop_picture(const Color& colour, int width, int height);
  void post_process(World& world, const Camera& camera, const PlayArea& area);
  // The post passes for this grading, built again only when it changes.
  void build_post_passes(const ColourGrading& grading, bool fxaa);
  // Binds the window's framebuffer with drawing kept to the play area.
  static void bind_play_area(const PlayArea& area);
  // The bars round the play area, where the window's shape differs from the game's.
  void draw_bars(const std::vector<Camera*>& cameras, int width, int height, const PlayArea& area);

  // Made first, before anything calls GL: keeps GL functions quick to look up (renderer.cpp).
  struct EntryPointLookup {
    EntryPointLookup();
  } entry_point_lookup_;
  MeshLibrary meshes_;
  TextureCache textures_;
  FontAtlas fonts_;
  SceneRenderer scene_;
  InterfaceRenderer interface_;
  ParticleField particles_;
  bool gles_;
  struct PostPasses {
    ColourGrading grading;
    bool fxaa = false;
    PassStyle style = PassStyle::Copied;
    // Copied: flat, and edge with FXAA. Drawn: flat alone, the smoothing in it with FXAA.
    std::unique_ptr<ShaderProgram> flat, edge;
  } post_;
  ShaderProgram backdrop_;
  ShaderProgram backdrop_picture_pass_;
#if defined(__EMSCRIPTEN__)
  PassStyle pass_style_ = PassStyle::Drawn;
#else
  PassStyle pass_style_ = PassStyle::Copied;
#endif
  Framebuffer post_target_;
  Framebuffer backdrop_picture_;
  Color backdrop_colour_{-1, -1, -1, -1};
  GLuint post_vao_ = 0;
  GLuint point_sampler_ = 0, linear_sampler_ = 0;
  struct CameraTarget {
    Ref<Camera> camera;
    std::unique_ptr<Framebuffer> framebuffer;
  };
  std::vector<CameraTarget> camera_targets_;
  std::vector<const Texture*> shown_targets_;
  DrawStats stats_;
};

}  // namespace engine::gl
