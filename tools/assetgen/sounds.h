#pragma once

#include <string>

namespace assetgen {

// Writes the game's effects (WAV) and music loops (Ogg Vorbis) under `folder` (assets/sounds).
bool write_sounds(const std::string& folder);

}  // namespace assetgen
