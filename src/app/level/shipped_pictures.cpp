/*
 * Hands out shared textures and sprites by file name: the first request for a name makes the
 * object, and a static map keeps it for later ones.
 */
#include "app/level/shipped_pictures.h"

#include <map>
#include <memory>

namespace app {

std::string pictures::splat(int number) {
  return "textures/splat_" + std::to_string(number) + ".png";
}

engine::TexturePtr picture(const std::string& file) {
  static std::map<std::string, engine::TexturePtr> textures;
  // A new name gets a null entry, and the reference lets the assignment below fill it.
  engine::TexturePtr& texture = textures[file];
  if (!texture) {
    texture = std::make_shared<engine::Texture>();
    texture->name = file;
  }
  return texture;
}

engine::SpritePtr picture_sprite(const std::string& file) {
  static std::map<std::string, engine::SpritePtr> sprites;
  engine::SpritePtr& sprite = sprites[file];
  if (!sprite) sprite = std::make_shared<engine::Sprite>(engine::Sprite{file, picture(file)});
  return sprite;
}

}  // namespace app
