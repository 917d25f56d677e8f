#include "platform/gl/shader_program.h"

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/log.h"

namespace engine::gl {
namespace {

GLuint compile(const std::string& name, GLenum stage, const char* source, bool gles) {
  const char* header = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                            : "#version 330 core\n";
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

}  // namespace

ShaderProgram::ShaderProgram(const std::string& name, const char* vertex, const char* fragment,
                             bool gles) {
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertex, gles);
  GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragment, gles);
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
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
}

ShaderProgram::~ShaderProgram() {
  if (program_) glDeleteProgram(program_);
}

GLint ShaderProgram::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  GLint location = glGetUniformLocation(program_, name);
  uniforms_.emplace(name, location);
  return location;
}

void ShaderProgram::set(const char* name, const Mat4& m) {
  glUniformMatrix4fv(uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace engine::gl
