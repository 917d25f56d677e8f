#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/render/assets.h"

namespace engine {

// Screen-wide post-processing settings ("Global Volume Profile").
struct PostProcessProfile {
  float exposure = 0;    // stops
  float contrast = 0;    // -1..1
  float saturation = 0;  // -1..1
  Color tint{1, 1, 1, 1};
  float vignette_intensity = 0;  // 0..1
};
using PostProcessProfilePtr = std::shared_ptr<PostProcessProfile>;

// Applies a post-processing profile to every camera that has post-processing on.
class Volume : public Component {
 public:
  explicit Volume(PostProcessProfilePtr profile = nullptr, bool is_global = true)
      : profile(std::move(profile)), is_global(is_global) {}
  PostProcessProfilePtr profile;
  bool is_global = true;
};

}  // namespace engine
