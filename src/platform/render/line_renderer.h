#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/render/assets.h"

namespace engine {

// A world-space polyline with a width in world units (authored guide lines).
class LineRenderer : public Component {
 public:
  std::vector<Vec3> positions;
  float width = 0.02f;
  MaterialPtr material;
};

}  // namespace engine
