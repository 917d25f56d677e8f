#include "platform/render/volume.h"

#include <cmath>

namespace engine {

ColourGrading colour_grading(const PostProcessProfile* profile) {
  ColourGrading grading;
  if (!profile) return grading;
  const float exposure = std::exp2(profile->exposure);
  const float contrast = 1 + profile->contrast;  // about mid grey
  const float saturation = 1 + profile->saturation;
  const Vec3 luma{0.299f, 0.587f, 0.114f};
  const Vec3 tint{profile->tint.r, profile->tint.g, profile->tint.b};
  // Saturation mixes each channel with the luma, s * c + (1 - s) * dot(luma, c); the tint then
  // scales each row.
  glm::mat3 tint_and_saturate(saturation);
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row) {
      tint_and_saturate[column][row] += (1 - saturation) * luma[column];
      tint_and_saturate[column][row] *= tint[row];
    }
  grading.matrix = tint_and_saturate * (contrast * exposure);
  grading.offset = tint_and_saturate * Vec3(0.5f * (1 - contrast));
  grading.vignette = profile->vignette_intensity;
  return grading;
}

}  // namespace engine
