/*
 * Creates GL textures on demand and remembers them by the address of the engine texture. get()
 * answers from its entries and on a miss goes through upload(), which chooses between an empty
 * render target, a picture read from its file and pixels already in memory. Entries hold weak
 * references, so the cache keeps no texture alive, and sweep() frees the GL side of those that
 * have died. The constructor and destructor make GL calls too, so a context must be current for
 * both.
 */
#include "platform/gl/texture_cache.h"

#include <vector>

#include "platform/core/log.h"
#include "platform/gl/mip_chain.h"

namespace engine::gl {

GLuint make_texture(int width, int height, const uint8_t* rgba, bool mipmaps) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows go up as stored (top first): the samplers read v = 0 as the picture's top.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Level 0 went up above, so the chain's first picture lands on level 1. Null pixels only reserve
  // storage and leave nothing to shrink.
  if (mipmaps && rgba) {
    int level = 0;
    for (const MipLevel& mip : mip_chain(width, height, rgba))
      glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, mip.width, mip.height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, mip.rgba.data());
  }
  return id;
}

TextureCache::TextureCache(std::filesystem::path assets_root, const ImageSource& images)
    : root_(std::move(assets_root)), images_(images) {
  const uint8_t pixel[4] = {255, 255, 255, 255};
  white_ = make_texture(1, 1, pixel, false);
}

TextureCache::~TextureCache() {
  for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.id);
  glDeleteTextures(1, &white_);
}

GLuint TextureCache::upload(Texture& texture) {
  if (texture.render_target) {
    GLuint id =
        make_texture(std::max(texture.width, 1), std::max(texture.height, 1), nullptr, false);
    // make_texture leaves the new texture bound, so this replaces its repeat mode.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    return id;
  }
  // A picture read from its file goes to the GL and is not kept: the texture learns only its
  // size, and another cache that needs it reads the file again.
  TexturePtr file;
  if (texture.rgba.empty() && texture.name.ends_with(".png")) {
    file = images_.load(root_ / texture.name, texture.name);
    if (file) {
      texture.width = file->width;
      texture.height = file->height;
    }
  }
  const Texture& pixels = file ? *file : texture;
  // Widening before multiplying keeps big sizes from overflowing int: 40000 x 40000 x 4 is 6.4
  // billion bytes.
  const size_t needed = static_cast<size_t>(pixels.width) * pixels.height * 4;
  if (pixels.width <= 0 || pixels.height <= 0 || pixels.rgba.size() < needed) {
    Log::error("texture \"" + texture.name + "\" has no pixels to draw; drawn white");
    return 0;
  }
  return make_texture(pixels.width, pixels.height, pixels.rgba.data(), true);
}

GLuint TextureCache::get(const TexturePtr& texture) {
  if (!texture) return white_;
  auto it = entries_.find(texture.get());
  // A new texture can reuse a dead one's address. The dead owner locks to null, which differs from
  // the texture asked for, so the stale entry is replaced below.
  if (it != entries_.end() && it->second.owner.lock() == texture) {
    // A render target resized by its owner gets a new texture of the new size.
    if (!texture->render_target ||
        (it->second.width == texture->width && it->second.height == texture->height))
      return it->second.id ? it->second.id : white_;
    glDeleteTextures(1, &it->second.id);
    entries_.erase(it);
  } else if (it != entries_.end()) {
    glDeleteTextures(1, &it->second.id);
    entries_.erase(it);
  }
  GLuint id = upload(*texture);
  // The size is read after upload(), which may have just filled it in. A failed upload is stored
  // as id 0, so later calls return white without reading the file or logging again.
  entries_[texture.get()] = {texture, id, texture->width, texture->height};
  return id ? id : white_;
}

void TextureCache::forget(const Texture& texture) {
  auto it = entries_.find(&texture);
  if (it == entries_.end()) return;
  glDeleteTextures(1, &it->second.id);
  entries_.erase(it);
}

void TextureCache::sweep() {
  std::erase_if(entries_, [](auto& item) {
    if (!item.second.owner.expired()) return false;
    // GL ignores id 0, so entries of failed uploads need no special case.
    glDeleteTextures(1, &item.second.id);
    return true;
  });
}

}  // namespace engine::gl
