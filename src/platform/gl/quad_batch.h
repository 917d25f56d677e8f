#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/gl/gl_api.h"

namespace engine::gl {

// Many small camera- or floor-facing quads (paint drops, contact shadows) in one plain draw:
// each quad's four corners carry the unit quad's corner (location 0, the x-y of MeshLibrary's
// quad, in its order) and the quad's own two vec4s (locations 3 and 4), as an instanced draw
// of the quad would give them to the same vertex shader. A browser's software WebGL sets up
// every instance of an instanced draw as a draw of its own: a few hundred drops as instances
// cost it more than the rest of the frame, as one list of corners a small part of it.
class QuadBatch {
 public:
  struct Quad {
    Vec4 first;   // location 3
    Vec4 second;  // location 4
  };

  QuadBatch();
  ~QuadBatch();
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;

  // Draws the quads in their order with the program in use (nothing when there are none).
  void draw(const std::vector<Quad>& quads);

 private:
  struct Corner {
    Vec2 corner;
    Vec4 first;
    Vec4 second;
  };
  // The index list only ever grows: the same six indices a quad, so one list serves any count.
  void ensure_indices(size_t quads);

  GLuint vao_ = 0, corners_ = 0, indices_ = 0;
  size_t index_quads_ = 0;  // quads the index list covers
  std::vector<Corner> scratch_;
};

}  // namespace engine::gl
