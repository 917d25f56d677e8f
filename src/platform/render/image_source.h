#pragma once

#include <filesystem>
#include <string>

#include "platform/render/assets.h"

namespace engine {

// Decodes picture files for a render backend, so that the backend needs no image library and
// can be paired with any platform layer (the desktop's is platform/sdl/sdl_image_source.h).
class ImageSource {
 public:
  virtual ~ImageSource() = default;

  // The picture as a texture named `name`, RGBA rows from the top; nullptr (with an error line
  // naming the file) when it cannot be read.
  virtual TexturePtr load(const std::filesystem::path& file, const std::string& name) const = 0;
};

}  // namespace engine
