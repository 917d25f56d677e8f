#pragma once

#include <filesystem>
#include <memory>
#include <unordered_map>

#include "platform/gl/gl_api.h"
#include "platform/render/assets.h"
#include "platform/render/image_source.h"

namespace engine::gl {

// GL textures for the engine's textures, made on first use and dropped once the engine's
// texture is gone. A texture with no pixels whose name ends in ".png" is read from that file
// under the assets folder by the image source (so scenes can name shipped pictures without
// decoding them); its pixels then live in the GL only, the texture learning its size.
// A texture marked render_target gets an empty GL texture that a camera draws into.
class TextureCache {
 public:
  TextureCache(std::filesystem::path assets_root, const ImageSource& images);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The GL texture for a texture; a white pixel for none.
  GLuint get(const TexturePtr& texture);
  GLuint white() const { return white_; }
  // Forgets textures whose engine texture has gone (once a frame).
  void sweep();
  // Drops the GL texture of one that is still there (it is made again if asked for).
  void forget(const Texture& texture);

 private:
  struct Entry {
    std::weak_ptr<Texture> owner;
    GLuint id = 0;
    int width = 0, height = 0;
  };
  GLuint upload(Texture& texture);

  std::filesystem::path root_;
  const ImageSource& images_;
  GLuint white_ = 0;
  std::unordered_map<const Texture*, Entry> entries_;
};

// Makes a 2D texture from RGBA rows (top row first), with mipmaps when asked, repeating.
GLuint make_texture(int width, int height, const uint8_t* rgba, bool mipmaps);

}  // namespace engine::gl
