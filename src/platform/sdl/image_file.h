#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/assets.h"

namespace engine::sdl {

// A picture file (PNG and the other formats SDL2_image reads) as a texture, RGBA rows from the
// top. Nothing (and an error line naming the file) when it cannot be read.
TexturePtr load_texture(const std::filesystem::path& file, std::string name = "");

// Writes RGBA pixels, rows from the top, as a PNG. False (with an error line) on failure.
bool save_png(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& rgba);

}  // namespace engine::sdl
