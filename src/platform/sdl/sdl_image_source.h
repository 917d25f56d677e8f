#pragma once

#include "platform/render/image_source.h"

namespace engine::sdl {

// Picture files decoded by SDL2_image (PNG and the other formats it reads).
class SdlImageSource : public ImageSource {
 public:
  TexturePtr load(const std::filesystem::path& file, const std::string& name) const override;
};

}  // namespace engine::sdl
