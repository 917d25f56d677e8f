/*
 * Turns GLSL source text into linked programs and uploads their uniforms. The constructor compiles
 * both stages and links them, and any failure is logged and leaves program_ at 0, which ok()
 * reports. Each set() finds its location through uniform() and writes to whichever program is
 * current, so use() has to come first.
 */
#include "platform/gl/shader_program.h"

#include <cstdio>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/log.h"

namespace engine::gl {
namespace {

GLuint compile(const std::string& name, GLenum stage, const char* source, bool gles) {
  const char* header = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                            : "#version 330 core\n";
  // GLSL wants #version before any other code, so the header is the first string and source must
  // not bring its own.
  const char* sources[] = {header, source};
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 2, sources, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    Log::error("shader " + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
               " does not compile: " + log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// A float literal that GLSL ES reads as a float too: "1.0", not "1"; nine digits keep every bit.
std::string literal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  std::string s = text;
  // With %.9g a whole number such as 2 prints as "2" and becomes "2.0" here, while 0.5 has its
  // point and 1e+10 its exponent already.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string literals(const float* values, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += (i ? ", " : "") + literal(values[i]);
  return s;
}

}  // namespace

std::string glsl_constant(std::string_view name, float value) {
  return "const float " + std::string(name) + " = " + literal(value) + ";\n";
}

std::string glsl_constant(std::string_view name, const Vec3& value) {
  return "const vec3 " + std::string(name) + " = vec3(" + literals(glm::value_ptr(value), 3) +
         ");\n";
}

std::string glsl_constant(std::string_view name, const glm::mat3& value) {
  // Column by column, as GLSL's constructor takes them.
  return "const mat3 " + std::string(name) + " = mat3(" + literals(glm::value_ptr(value), 9) +
         ");\n";
}

ShaderProgram::ShaderProgram(const std::string& name, const char* vertex, const char* fragment,
                             bool gles) {
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertex, gles);
  GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragment, gles);
  // Both stages are compiled before this test, so one run logs the errors of both.
  if (vs && fs) {
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetProgramInfoLog(program_, sizeof log, nullptr, log);
      Log::error("shader " + name + " does not link: " + log);
      glDeleteProgram(program_);
      program_ = 0;
    }
  }
  // An attached shader is only marked for deletion: GL frees it together with the program.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
}

ShaderProgram::~ShaderProgram() {
  if (program_) glDeleteProgram(program_);
}

// A name the program lacks is cached as -1 as well, and glUniform calls ignore that location, so
// setting a uniform that the GLSL compiler dropped does nothing.
GLint ShaderProgram::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  GLint location = glGetUniformLocation(program_, name);
  uniforms_.emplace(name, location);
  return location;
}

void ShaderProgram::set(const char* name, const glm::mat3& m) {
  glUniformMatrix3fv(uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

void ShaderProgram::set(const char* name, const Mat4& m) {
  glUniformMatrix4fv(uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace engine::gl
