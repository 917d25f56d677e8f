#pragma once

#include <string>

namespace assetgen {

// Writes every picture the game ships under `folder` (assets/textures). False on any failure.
bool write_textures(const std::string& folder);

}  // namespace assetgen
