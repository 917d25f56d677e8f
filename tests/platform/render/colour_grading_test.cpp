// The colour grading folded into one matrix and offset grades every colour as the profile's
// steps do one after another.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/volume.h"

namespace {

using engine::Vec3;

// Exposure, contrast about mid grey, saturation against the luma, then the tint.
Vec3 graded_step_by_step(const engine::PostProcessProfile& p, Vec3 c) {
  c *= std::exp2(p.exposure);
  c = (c - 0.5f) * (1 + p.contrast) + 0.5f;
  const float luma = glm::dot(c, Vec3(0.299f, 0.587f, 0.114f));
  c = glm::mix(Vec3(luma), c, 1 + p.saturation);
  return c * Vec3(p.tint.r, p.tint.g, p.tint.b);
}

TEST(ColourGradingTest, TheFoldedMatrixGradesAsTheStepsDo) {
  const engine::PostProcessProfile profiles[] = {
      {},
      {0.15f, 0.12f, 0.18f, {1, 0.98f, 0.95f, 1}, 0.22f},
      {-1.5f, -0.4f, -1, {0.7f, 1, 0.8f, 1}, 1},
      {2, 1, 1, {1, 1, 1, 1}, 0},
  };
  const Vec3 colours[] = {
      {0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {1, 0.1f, 0.1f}, {0.2f, 0.7f, 0.35f}};
  for (const auto& profile : profiles) {
    const engine::ColourGrading grading = engine::colour_grading(&profile);
    EXPECT_EQ(grading.vignette, profile.vignette_intensity);
    for (const Vec3& c : colours) {
      const Vec3 folded = grading.matrix * c + grading.offset;
      const Vec3 expected = graded_step_by_step(profile, c);
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(folded[i], expected[i], 1e-5f)
            << "exposure " << profile.exposure << ", colour " << c.r << " " << c.g << " " << c.b;
    }
  }
}

TEST(ColourGradingTest, WithoutAProfileColoursStayAsTheyAre) {
  const engine::ColourGrading none = engine::colour_grading(nullptr);
  EXPECT_EQ(none.matrix, glm::mat3(1));
  EXPECT_EQ(none.offset, Vec3(0));
  EXPECT_EQ(none.vignette, 0);
  EXPECT_EQ(none, engine::colour_grading(nullptr));
}

}  // namespace
