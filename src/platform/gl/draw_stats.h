#pragma once

namespace engine::gl {

// What one frame cost the GPU driver: the figure that batching keeps small.
struct DrawStats {
  int draw_calls = 0;
  int instances = 0;  // objects drawn in batched calls: mesh instances and paint drops
  int ui_quads = 0;
  int ui_draw_calls = 0;    // of draw_calls, those of the interface
  int post_draw_calls = 0;  // of draw_calls, the full-screen post passes
  int texture_cameras = 0;  // cameras that drew into a texture this frame
};

}  // namespace engine::gl
