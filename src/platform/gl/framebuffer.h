#pragma once

#include "platform/gl/gl_api.h"

namespace engine::gl {

// An offscreen colour target, with a depth/stencil buffer unless asked without. It owns its
// colour texture unless one is given.
class Framebuffer {
 public:
  Framebuffer() = default;
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  // (Re)makes the target at this size; with colour != 0 it draws into that texture.
  void ensure(int width, int height, GLuint colour = 0, bool depth_stencil = true);
  void bind() const;
  GLuint colour() const { return colour_; }
  GLuint id() const { return fbo_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void release();

  GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
  bool owns_colour_ = false, depth_stencil_ = true;
  int width_ = 0, height_ = 0;
};

}  // namespace engine::gl
