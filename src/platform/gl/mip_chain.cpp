/*
 * Builds the chain on the CPU by filtering each level from the one just finished, not from the
 * full picture, until both sides are 1.
 */
#include "platform/gl/mip_chain.h"

#include <algorithm>

namespace engine::gl {

std::vector<MipLevel> mip_chain(int width, int height, const uint8_t* rgba) {
  std::vector<MipLevel> levels;
  if (width <= 0 || height <= 0 || !rgba) return levels;
  const uint8_t* above = rgba;
  int w = width, h = height;
  while (w > 1 || h > 1) {
    MipLevel level{std::max(w / 2, 1), std::max(h / 2, 1), {}};
    level.rgba.resize(static_cast<size_t>(level.width) * level.height * 4);
    for (int y = 0; y < level.height; ++y) {
      const size_t row0 = static_cast<size_t>(2 * y) * w;
      // The clamp bites only when a side is already 1: with h = 1, row1 falls back to row 0, which
      // then counts twice. With h = 5, rows 0 to 3 are read.
      const size_t row1 = static_cast<size_t>(std::min(2 * y + 1, h - 1)) * w;
      for (int x = 0; x < level.width; ++x) {
        const size_t x0 = 2 * static_cast<size_t>(x);
        const size_t x1 = static_cast<size_t>(std::min(2 * x + 1, w - 1));
        uint8_t* out = &level.rgba[(static_cast<size_t>(y) * level.width + x) * 4];
        for (int c = 0; c < 4; ++c)
          out[c] =
              static_cast<uint8_t>((above[(row0 + x0) * 4 + c] + above[(row0 + x1) * 4 + c] +
                                    above[(row1 + x0) * 4 + c] + above[(row1 + x1) * 4 + c] + 2) /
                                   4);
      }
    }
    levels.push_back(std::move(level));
    // Stays valid when a later push_back moves the levels, since a moved vector keeps its heap
    // buffer.
    above = levels.back().rgba.data();
    w = levels.back().width;
    h = levels.back().height;
  }
  return levels;
}

}  // namespace engine::gl
