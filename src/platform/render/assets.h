#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace engine {

// Pixels of a picture, RGBA 8 bits a channel, rows from the top. A texture that a camera renders
// into is marked as such; the render backend fills it.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool render_target = false;
};
using TexturePtr = std::shared_ptr<Texture>;

// A region of a texture drawn as a flat picture (decals, interface images, flags).
struct Sprite {
  std::string name;
  TexturePtr texture;
  // The region, as texture coordinates of its top-left and bottom-right corners: the whole
  // texture unless the sprite is one cell of an atlas.
  Vec2 uv0{0, 0};
  Vec2 uv1{1, 1};
  // The region's size in pixels; zero means the texture's size (known once it is read).
  Vec2 pixel_size{0, 0};

  // Width over height, 1 while nothing is known of the size.
  float aspect() const {
    Vec2 size = pixel_size;
    if (size.x <= 0 || size.y <= 0) {
      if (!texture) return 1;
      size = {texture->width * (uv1.x - uv0.x), texture->height * (uv1.y - uv0.y)};
    }
    return size.x > 0 && size.y > 0 ? size.x / size.y : 1.0f;
  }
};
using SpritePtr = std::shared_ptr<Sprite>;

// Surface look: a colour (the paint) times an optional texture.
struct Material {
  std::string name;
  Color color;
  TexturePtr texture;
  Vec2 texture_scale{1, 1};
};
using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr make_material(std::string name, Color color, TexturePtr texture = nullptr) {
  return std::make_shared<Material>(Material{std::move(name), color, std::move(texture), {1, 1}});
}

}  // namespace engine
