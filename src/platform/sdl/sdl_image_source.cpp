/*
 * Passes picture requests to load_texture, so an unreadable file gives a null texture.
 */
#include "platform/sdl/sdl_image_source.h"

#include "platform/sdl/image_file.h"

namespace engine::sdl {

TexturePtr SdlImageSource::load(const std::filesystem::path& file, const std::string& name) const {
  return load_texture(file, name);
}

}  // namespace engine::sdl
