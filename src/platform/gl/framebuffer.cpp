/*
 * Builds an offscreen render target on demand and keeps it until a request with another size,
 * colour texture or depth choice arrives. ensure() has to come before bind(): until then the
 * framebuffer id is 0, which GL takes as the default framebuffer.
 */
#include "platform/gl/framebuffer.h"

#include "platform/core/log.h"

namespace engine::gl {

Framebuffer::~Framebuffer() {
  release();
}

// A borrowed colour texture is left to its owner. Zeroing the ids makes a second call do nothing.
void Framebuffer::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (owns_colour_ && colour_) glDeleteTextures(1, &colour_);
  fbo_ = depth_ = colour_ = 0;
  owns_colour_ = false;
}

void Framebuffer::ensure(int width, int height, GLuint colour, bool depth_stencil) {
  // A matching request returns before any GL call, so the target is not necessarily bound after
  // ensure(); bind() does that and sets the viewport.
  if (fbo_ && width == width_ && height == height_ && (colour == 0 || colour == colour_) &&
      depth_stencil == depth_stencil_)
    return;
  release();
  depth_stencil_ = depth_stencil;
  width_ = width;
  height_ = height;
  owns_colour_ = colour == 0;
  colour_ = colour;
  if (owns_colour_) {
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  if (depth_stencil) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  }
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  if (depth_)
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  // An incomplete target is only logged; its objects stay until the next release().
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::error("offscreen target " + std::to_string(width) + "x" + std::to_string(height) +
               " is incomplete");
}

void Framebuffer::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
}

}  // namespace engine::gl
