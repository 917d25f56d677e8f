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

// A profile's colour grading as the renderer applies it to each pixel: exposure, contrast,
// saturation and tint are each linear in the colour, so together they are one matrix and an
// offset; the vignette then darkens towards the corners. Folded once per frame, the per-pixel
// cost is a matrix product instead of an exponential and four passes over the colour.
struct ColourGrading {
  glm::mat3 matrix{1};
  Vec3 offset{0};
  float vignette = 0;
  bool operator==(const ColourGrading&) const = default;
};
// The grading of `profile`; none (identity, no vignette) without one.
ColourGrading colour_grading(const PostProcessProfile* profile);

// Applies a post-processing profile to every camera that has post-processing on.
class Volume : public Component {
 public:
  explicit Volume(PostProcessProfilePtr profile = nullptr, bool is_global = true)
      : profile(std::move(profile)), is_global(is_global) {}
  PostProcessProfilePtr profile;
  bool is_global = true;
};

}  // namespace engine
