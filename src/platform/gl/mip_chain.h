#pragma once

#include <cstdint>
#include <vector>

namespace engine::gl {

// One level of a texture's mip chain: RGBA8, rows top first.
struct MipLevel {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// The levels below a picture, each half the one above (at least 1 x 1) down to 1 x 1, each
// texel the average of a 2 x 2 block (an odd last row or column is left out). Worked out
// on the CPU at load: the GPU's own mipmap generation costs a software rasteriser a shader
// compile and a render pass per level on the first frame.
std::vector<MipLevel> mip_chain(int width, int height, const uint8_t* rgba);

}  // namespace engine::gl
