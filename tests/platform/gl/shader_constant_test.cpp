// Constants written into shader sources read back as the same floats, in a form GLSL ES
// accepts too (it has no implicit int-to-float conversion: "1" would not compile there).

#include <gtest/gtest.h>

#include "platform/gl/shader_program.h"

namespace {

TEST(ShaderConstantTest, FloatsKeepTheirBitsAndAlwaysReadAsFloats) {
  using engine::gl::glsl_constant;
  EXPECT_EQ(glsl_constant("kOne", 1.0f), "const float kOne = 1.0;\n");
  EXPECT_EQ(glsl_constant("kTiny", 1e-10f), "const float kTiny = 1.00000001e-10;\n");
  EXPECT_EQ(glsl_constant("kSky", engine::Vec3(0.38f, 0, -2)),
            "const vec3 kSky = vec3(0.379999995, 0.0, -2.0);\n");
  EXPECT_EQ(glsl_constant("kM", glm::mat3(1)),
            "const mat3 kM = mat3(1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0);\n");
}

}  // namespace
