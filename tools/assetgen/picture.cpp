/*
 * Converts float pixels to 8-bit RGBA and writes them as a PNG through SDL_image.
 */
#include "picture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <cstdio>

namespace assetgen {

bool Picture::save(const std::string& file) const {
  std::vector<uint8_t> bytes(static_cast<size_t>(width_) * height_ * 4);
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const Rgba& p = pixels_[i];
    const float c[4] = {p.r, p.g, p.b, p.a};
    // Clamping first keeps overshoot from wrapping in the byte; 0.5 becomes 127.5 and rounds to
    // 128.
    for (int k = 0; k < 4; ++k)
      bytes[i * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255));
  }
  // The surface borrows bytes, which must outlive it; ABGR8888 is R, G, B, A in little-endian
  // memory.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), width_, height_, 32, width_ * 4,
                                                      SDL_PIXELFORMAT_ABGR8888);
  const bool ok = s && IMG_SavePNG(s, file.c_str()) == 0;
  if (!ok) std::fprintf(stderr, "assetgen: cannot write %s: %s\n", file.c_str(), SDL_GetError());
  if (s) SDL_FreeSurface(s);
  return ok;
}

}  // namespace assetgen
