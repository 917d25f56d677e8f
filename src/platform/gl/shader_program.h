#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/math.h"
#include "platform/gl/gl_api.h"

namespace engine::gl {

// GLSL declarations of constants the C++ side owns, to go in front of a source. On a software
// rasteriser a constant costs nothing per pixel, where each use of a uniform is a load.
std::string glsl_constant(std::string_view name, float value);
std::string glsl_constant(std::string_view name, const Vec3& value);
std::string glsl_constant(std::string_view name, const glm::mat3& value);

// A linked vertex + fragment program. Sources carry no #version line: the right one for the
// context (GLSL ES 3.00 or GLSL 3.30 core) goes in front, so one source serves both.
class ShaderProgram {
 public:
  ShaderProgram() = default;
  ShaderProgram(const std::string& name, const char* vertex, const char* fragment, bool gles);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  bool ok() const { return program_ != 0; }
  void use() const { glUseProgram(program_); }
  GLint uniform(const char* name);

  void set(const char* name, int value) { glUniform1i(uniform(name), value); }
  void set(const char* name, float value) { glUniform1f(uniform(name), value); }
  void set(const char* name, const Vec2& v) { glUniform2f(uniform(name), v.x, v.y); }
  void set(const char* name, const Vec3& v) { glUniform3f(uniform(name), v.x, v.y, v.z); }
  void set(const char* name, const Vec4& v) { glUniform4f(uniform(name), v.x, v.y, v.z, v.w); }
  void set(const char* name, const glm::mat3& m);
  void set(const char* name, const Mat4& m);

 private:
  GLuint program_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace engine::gl
