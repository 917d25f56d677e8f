#include "platform/gl/renderer.h"

#include <dlfcn.h>

#include <algorithm>
#include <string>

#include "platform/gl/shaders.h"
#include "platform/render/volume.h"
#include "platform/scene/world.h"

namespace engine::gl {

// libepoxy looks a GL function up on its first call, and first asks whether a GLX context is
// current, through the GLX library when that is loaded. While it is not (an EGL context: no
// display, Wayland, GLES) each asking searches the library path on disk: some 250 times in a
// run, 20 ms of the first frame and 2 ms of the exit here. Loaded once and kept, the library
// answers at once that none is; where it is not installed nothing changes.
// In a browser WebGL is linked in and there is no library to load.
Renderer::EntryPointLookup::EntryPointLookup() {
#if !defined(__EMSCRIPTEN__)
  [[maybe_unused]] static void* const library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
#endif
}

Renderer::Renderer(bool gles, std::filesystem::path assets_root, const ImageSource& images,
                   GlyphSource& glyphs)
    : textures_(std::move(assets_root), images),
      fonts_(glyphs),
      scene_(gles, meshes_, textures_),
      interface_(gles, textures_, fonts_),
      gles_(gles),
      backdrop_("backdrop", shaders::kBackdropVertex, shaders::kBackdropFragment, gles),
      backdrop_picture_pass_("backdrop picture", shaders::kBackdropVertex,
                             shaders::kBackdropPictureFragment, gles) {
  backdrop_picture_pass_.use();
  backdrop_picture_pass_.set("u_picture", 0);
  glGenVertexArrays(1, &post_vao_);
  // The post passes read the scene through both samplers: most taps sit on texel centres, where
  // a point sample gives the filtered value at a quarter of the software rasteriser's cost.
  glGenSamplers(1, &point_sampler_);
  glGenSamplers(1, &linear_sampler_);
  for (GLuint sampler : {point_sampler_, linear_sampler_}) {
    const GLint filter = sampler == point_sampler_ ? GL_NEAREST : GL_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
}

Renderer::~Renderer() {
  glDeleteSamplers(1, &point_sampler_);
  glDeleteSamplers(1, &linear_sampler_);
  glDeleteVertexArrays(1, &post_vao_);
}

void Renderer::draw_camera(const Camera& camera, Vec2 size, bool screen, bool clear_colour) {
  const Color& bg = camera.background;
  // A screen camera's backdrop, copied in first or drawn behind the opaque objects, paints
  // every pixel they leave, so its colour needs no clear. Stencil goes with depth: nothing after
  // here reads it, and clearing the two together is one plain fill where depth alone would keep the
  // stencil bits of every pixel.
  const bool backdrop = clear_colour && screen;
  // A picture keeps the background's alpha: a clear one lets the interface behind it show
  // round what the camera filmed.
  glClearColor(bg.r, bg.g, bg.b, screen ? 1 : bg.a);
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  glClear((clear_colour && !backdrop ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT |
          GL_STENCIL_BUFFER_BIT);
  if (!backdrop) {
    scene_.draw(camera, size, screen, particles_, stats_);
  } else if (pass_style_ == PassStyle::Copied) {
    copy_backdrop(bg, size);
    scene_.draw(camera, size, screen, particles_, stats_);
  } else {
    // Behind the opaque objects, where the floor and walls leave it showing.
    scene_.draw(camera, size, screen, particles_, stats_, [&] { draw_backdrop_behind(bg, size); });
  }
}

void Renderer::copy_backdrop(const Color& colour, Vec2 size) {
  const int width = static_cast<int>(size.x), height = static_cast<int>(size.y);
  update_backdrop_picture(colour, width, height);
  GLint target = 0, viewport[4] = {};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, backdrop_picture_.id());
  glBlitFramebuffer(0, 0, width, height, viewport[0], viewport[1], viewport[0] + width,
                    viewport[1] + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(target));
}

void Renderer::draw_backdrop_behind(const Color& colour, Vec2 size) {
  update_backdrop_picture(colour, static_cast<int>(size.x), static_cast<int>(size.y));
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  backdrop_picture_pass_.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, backdrop_picture_.colour());
  // The triangle's texels fall on the pixels' centres: a point sample is the picture exactly.
  glBindSampler(0, point_sampler_);
  glBindVertexArray(post_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindSampler(0, 0);
  ++stats_.draw_calls;
}

void Renderer::update_backdrop_picture(const Color& colour, int width, int height) {
  if (backdrop_picture_.width() != width || backdrop_picture_.height() != height ||
      !(backdrop_colour_ == colour)) {
    GLint target = 0, viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLboolean depth_test = glIsEnabled(GL_DEPTH_TEST);
    // Only ever copied or drawn from: no depth or stencil of its own.
    backdrop_picture_.ensure(width, height, 0, false);
    backdrop_colour_ = colour;
    backdrop_picture_.bind();
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    backdrop_.use();
    backdrop_.set("u_color", Vec3(colour.r, colour.g, colour.b));
    backdrop_.set("u_glow", 1.0f);
    glBindVertexArray(post_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats_.draw_calls;
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (depth_test) glEnable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  }
}

void Renderer::draw_bars(const std::vector<Camera*>& cameras, int width, int height,
                         const PlayArea& area) {
  if (area.width == width && area.height == height) return;
  const auto screen = std::find_if(cameras.begin(), cameras.end(),
                                   [](const Camera* c) { return !c->target_texture; });
  if (screen == cameras.end()) return;
  // The first screen camera's backdrop over the whole window: beside (or above and below) the
  // play area it reads as the same sky the game stands in: the same vertical run, without the
  // glow behind the arena, which has faded by the play area's edge.
  const Color& bg = (*screen)->background;
  glViewport(0, 0, width, height);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  backdrop_.use();
  backdrop_.set("u_color", Vec3(bg.r, bg.g, bg.b));
  backdrop_.set("u_glow", 0.0f);
  glBindVertexArray(post_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  ++stats_.draw_calls;
}

void Renderer::bind_play_area(const PlayArea& area) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(area.x, area.y, area.width, area.height);
  glScissor(area.x, area.y, area.width, area.height);
  glEnable(GL_SCISSOR_TEST);
}

void Renderer::build_post_passes(const ColourGrading& grading, bool fxaa) {
  if (post_.flat && post_.grading == grading && post_.fxaa == fxaa && post_.style == pass_style_)
    return;
  const std::string constants = glsl_constant("kGrade", grading.matrix) +
                                glsl_constant("kGradeOffset", grading.offset) +
                                glsl_constant("kVignette", grading.vignette) + "#define FXAA " +
                                (fxaa ? "1" : "0") + "\n" + shaders::kPostCommon;
  post_ = {grading, fxaa, pass_style_, nullptr, nullptr};
  const bool one_pass = fxaa && pass_style_ == PassStyle::Drawn;
  post_.flat = std::make_unique<ShaderProgram>(
      one_pass ? "post (one pass)" : "post (flat)", shaders::kPostVertex,
      (constants + (one_pass ? shaders::kPostOnePassFragment : shaders::kPostFlatFragment)).c_str(),
      gles_);
  if (fxaa && !one_pass)
    post_.edge =
        std::make_unique<ShaderProgram>("post (edges)", shaders::kPostVertex,
                                        (constants + shaders::kPostEdgeFragment).c_str(), gles_);
  for (ShaderProgram* p : {post_.flat.get(), post_.edge.get()}) {
    if (!p) continue;
    p->use();
    p->set("u_scene", 0);
    p->set("u_scene_linear", 1);
  }
}

void Renderer::post_process(World& world, const Camera& camera, const PlayArea& area) {
  const PostProcessProfile* profile = nullptr;
  if (camera.post_processing)
    for (Volume* v : world.find_components<Volume>())
      if (v->enabled() && v->is_global && v->profile) {
        profile = v->profile.get();
        break;
      }
  bind_play_area(area);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  const bool fxaa = camera.anti_aliasing == AntiAliasing::FastApproximate;
  build_post_passes(colour_grading(profile), fxaa);
  // With one pass the flat pass smooths the edges itself.
  ShaderProgram* const smoothing =
      fxaa ? (post_.edge ? post_.edge.get() : post_.flat.get()) : nullptr;
  const bool split = post_.edge != nullptr;
  if (smoothing) {
    smoothing->use();
    smoothing->set("u_texel", Vec2(1.0f / area.width, 1.0f / area.height));
  }
  for (GLuint unit : {0u, 1u}) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, post_target_.colour());
    glBindSampler(unit, unit == 0 ? point_sampler_ : linear_sampler_);
  }
  glBindVertexArray(post_vao_);
  if (split) {
    // The flat pass marks what it wrote in the stencil; the edge pass shades only the rest.
    // (render() cleared the stencil with the rest of the window.)
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  }
  post_.flat->use();
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.draw_calls;
  ++stats_.post_draw_calls;
  if (split) {
    glStencilFunc(GL_EQUAL, 0, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    post_.edge->use();
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draw_calls;
    ++stats_.post_draw_calls;
    glDisable(GL_STENCIL_TEST);
  }
  glBindVertexArray(0);
  for (GLuint unit : {1u, 0u}) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindSampler(unit, 0);
  }
}

void Renderer::render(World& world, int width, int height) {
  stats_ = {};
  const PlayArea area = PlayArea::fit(width, height);
  // The bars beside (or above and below) the play area. Depth and stencil go with it (the post
  // passes count on a zero stencil): one clear of the whole buffers is the cheapest. (Leaving
  // the colour out where there are no bars saves little and makes Mesa's first frame 17 ms
  // slower.)
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClearStencil(0);
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  fonts_.begin_frame();
  textures_.sweep();
  scene_.collect(world);
  particles_.update(world, scene_.floor_height());

  std::vector<Camera*> cameras;
  for (Camera* c : world.find_components<Camera>())
    if (c->enabled()) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  draw_bars(cameras, width, height, area);

  // Cameras that draw into textures go first, so the interface can show this frame's picture;
  // a picture that nothing shows is not drawn.
  for (Camera* camera : cameras)
    if (camera->target_texture) camera->target_texture->render_target = true;
  shown_targets_ = scene_.camera_textures_worn();
  interface_.shown_camera_textures(world, Vec2(width, height), shown_targets_);
  // The buffers of a picture that nothing shows go (and with them its GL texture, which is
  // only ever drawn into): a frame that shows it again makes them anew and draws it first.
  std::erase_if(camera_targets_, [this](const CameraTarget& t) {
    const Texture* target = t.camera ? t.camera->target_texture.get() : nullptr;
    if (target &&
        std::find(shown_targets_.begin(), shown_targets_.end(), target) != shown_targets_.end())
      return false;
    if (target) textures_.forget(*target);
    return true;
  });
  for (Camera* camera : cameras) {
    const TexturePtr& target = camera->target_texture;
    if (!target || target->width <= 0 || target->height <= 0) continue;
    if (std::find(shown_targets_.begin(), shown_targets_.end(), target.get()) ==
        shown_targets_.end())
      continue;
    auto it = std::find_if(camera_targets_.begin(), camera_targets_.end(),
                           [camera](const CameraTarget& t) { return t.camera == camera; });
    if (it == camera_targets_.end())
      it = camera_targets_.insert(camera_targets_.end(), {camera, std::make_unique<Framebuffer>()});
    it->framebuffer->ensure(target->width, target->height, textures_.get(target));
    glDisable(GL_SCISSOR_TEST);
    it->framebuffer->bind();
    draw_camera(*camera, Vec2(target->width, target->height), false, true);
    ++stats_.texture_cameras;
  }

  bool first = true;
  for (Camera* camera : cameras) {
    if (camera->target_texture) continue;
    const bool post = first && (camera->post_processing ||
                                camera->anti_aliasing == AntiAliasing::FastApproximate);
    if (post) {
      glDisable(GL_SCISSOR_TEST);
      post_target_.ensure(area.width, area.height);
      post_target_.bind();
    } else {
      bind_play_area(area);
    }
    draw_camera(*camera, Vec2(area.width, area.height), true, first);
    if (post) {
#if defined(__EMSCRIPTEN__)
      // Nothing reads the scene's depth and stencil again: the browser's GL need not keep them.
      const GLenum depth_stencil = GL_DEPTH_STENCIL_ATTACHMENT;
      glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth_stencil);
#endif
      post_process(world, *camera, area);
    }
    first = false;
  }
  bind_play_area(area);
  if (first) {  // no camera: an empty screen, not last frame's leftovers
    glClearColor(0.05f, 0.05f, 0.07f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  interface_.draw(world, Vec2(area.width, area.height), stats_);
  glDisable(GL_SCISSOR_TEST);
}

std::vector<uint8_t> Renderer::read_pixels(int width, int height) const {
  std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL gives the bottom row first: turned over in place.
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* top = &rows[static_cast<size_t>(y) * row];
    std::swap_ranges(top, top + row, &rows[static_cast<size_t>(height - 1 - y) * row]);
  }
  return rows;
}

}  // namespace engine::gl
