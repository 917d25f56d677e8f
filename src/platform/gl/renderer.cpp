#include "platform/gl/renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/gl/shaders.h"
#include "platform/render/volume.h"
#include "platform/scene/world.h"

namespace engine::gl {

Renderer::Renderer(bool gles, std::filesystem::path assets_root, const ImageSource& images,
                   GlyphSource& glyphs)
    : textures_(std::move(assets_root), images),
      fonts_(glyphs),
      scene_(gles, meshes_, textures_),
      interface_(gles, textures_, fonts_),
      post_("post", shaders::kPostVertex, shaders::kPostFragment, gles),
      backdrop_("backdrop", shaders::kBackdropVertex, shaders::kBackdropFragment, gles) {
  glGenVertexArrays(1, &post_vao_);
  post_.use();
  post_.set("u_scene", 0);
}

Renderer::~Renderer() {
  glDeleteVertexArrays(1, &post_vao_);
}

void Renderer::draw_camera(const Camera& camera, Vec2 size, bool screen, bool clear_colour) {
  const Color& bg = camera.background;
  glClearColor(bg.r, bg.g, bg.b, 1);
  glDepthMask(GL_TRUE);
  glClear((clear_colour ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT);
  if (!(clear_colour && screen)) {
    scene_.draw(camera, size, screen, particles_, stats_);
    return;
  }
  // The gradient goes behind the opaque objects, where the floor and walls leave it showing,
  // rather than under all of them first.
  scene_.draw(camera, size, screen, particles_, stats_, [&] {
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    backdrop_.use();
    backdrop_.set("u_color", Vec3(bg.r, bg.g, bg.b));
    glBindVertexArray(post_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats_.draw_calls;
  });
}

void Renderer::post_process(World& world, const Camera& camera, int width, int height) {
  const PostProcessProfile* profile = nullptr;
  if (camera.post_processing)
    for (Volume* v : world.find_components<Volume>())
      if (v->enabled() && v->is_global && v->profile) {
        profile = v->profile.get();
        break;
      }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  post_.use();
  post_.set("u_texel", Vec2(1.0f / width, 1.0f / height));
  post_.set("u_fxaa", camera.anti_aliasing == AntiAliasing::FastApproximate ? 1 : 0);
  post_.set("u_grade", profile ? 1 : 0);
  if (profile) {
    post_.set("u_exposure", profile->exposure);
    post_.set("u_contrast", profile->contrast);
    post_.set("u_saturation", profile->saturation);
    post_.set("u_tint", Vec3(profile->tint.r, profile->tint.g, profile->tint.b));
    post_.set("u_vignette", profile->vignette_intensity);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, post_target_.colour());
  glBindVertexArray(post_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.draw_calls;
  glBindVertexArray(0);
}

void Renderer::render(World& world, int width, int height) {
  stats_ = {};
  fonts_.begin_frame();
  textures_.sweep();
  scene_.collect(world);
  particles_.update(world, scene_.floor_height());

  std::vector<Camera*> cameras;
  for (Camera* c : world.find_components<Camera>())
    if (c->enabled()) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

  // Cameras that draw into textures go first, so the interface can show this frame's picture;
  // a picture that nothing shows is not drawn.
  for (Camera* camera : cameras)
    if (camera->target_texture) camera->target_texture->render_target = true;
  shown_targets_ = scene_.camera_textures_worn();
  interface_.shown_camera_textures(world, Vec2(width, height), shown_targets_);
  std::erase_if(camera_targets_, [](const CameraTarget& t) { return !t.camera; });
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
      post_target_.ensure(width, height);
      post_target_.bind();
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, width, height);
    }
    draw_camera(*camera, Vec2(width, height), true, first);
    if (post) post_process(world, *camera, width, height);
    first = false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  if (first) {  // no camera: an empty screen, not last frame's leftovers
    glClearColor(0.05f, 0.05f, 0.07f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  interface_.draw(world, Vec2(width, height), stats_);
}

std::vector<uint8_t> Renderer::read_pixels(int width, int height) const {
  std::vector<uint8_t> bottom_up(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<uint8_t> top_down(bottom_up.size());
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&top_down[static_cast<size_t>(y) * row],
                &bottom_up[static_cast<size_t>(height - 1 - y) * row], row);
  return top_down;
}

}  // namespace engine::gl
