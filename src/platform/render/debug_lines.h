#pragma once

#include <vector>

#include "platform/core/math.h"

namespace engine {

// Lines of the development views (a cast's ray, say): components add them in their
// on_debug_gui, and a render backend draws them over the scene while they are shown. They last
// until the next round of on_debug_gui, so a paused game keeps showing its last frame's.
class DebugLines {
 public:
  struct Line {
    Vec3 from, to;
    Color color;
  };

  // From `origin` along `direction`, as long as the direction is.
  void ray(const Vec3& origin, const Vec3& direction, const Color& color) {
    lines_.push_back({origin, origin + direction, color});
  }
  const std::vector<Line>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

  // Off unless a developer turns the views on (the desktop game: F3).
  bool shown = false;

 private:
  std::vector<Line> lines_;
};

}  // namespace engine
