/*
 * Turns shader text into linked GL programs and manages the lifetime of the GL names that the
 * owner classes hold. A build compiles both stages and links them, and gives 0 with a logged
 * message when a step fails. Buffers, vertex arrays and textures get their name at the first
 * `id()` call, so they can be constructed before a context exists; one must be current at that
 * call and when a made name is deleted.
 */
#include "platform/render/gl.h"

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace desktop::gl {

namespace {

GLuint compile(GLenum type, std::string_view name, std::string_view body) {
  // The header holds the #version line, which must come first, so a body must not carry its own.
  // The copy also ends in a null, which glShaderSource needs when no lengths are given.
  std::string source = std::string(kShaderHeader) + std::string(body);
  const char* text = source.c_str();
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // At least one zeroed char, so an empty log still reads as an empty string.
  std::vector<char> message(static_cast<size_t>(length > 1 ? length : 1));
  glGetShaderInfoLog(shader, length, nullptr, message.data());
  engine::log::error("desktop: " + std::string(name) +
                     (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                     " shader: " + message.data());
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GLuint buildProgram(std::string_view name, std::string_view vertexBody,
                    std::string_view fragmentBody) {
  GLuint vs = compile(GL_VERTEX_SHADER, name, vertexBody);
  GLuint fs = compile(GL_FRAGMENT_SHADER, name, fragmentBody);
  // Tested only after both compiles, so one run logs the errors of both stages.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked here; they go when the program is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> message(static_cast<size_t>(length > 1 ? length : 1));
  glGetProgramInfoLog(program, length, nullptr, message.data());
  engine::log::error("desktop: " + std::string(name) + " program: " + message.data());
  glDeleteProgram(program);
  return 0;
}

GLuint Buffer::id() {
  if (!id_) glGenBuffers(1, &id_);
  return id_;
}
void Buffer::reset() {
  if (id_) glDeleteBuffers(1, &id_);
  id_ = 0;
}

GLuint VertexArray::id() {
  if (!id_) glGenVertexArrays(1, &id_);
  return id_;
}
void VertexArray::reset() {
  if (id_) glDeleteVertexArrays(1, &id_);
  id_ = 0;
}

bool Program::build(std::string_view name, std::string_view vertexBody,
                    std::string_view fragmentBody) {
  // The old program goes first, so a failed build leaves id 0.
  reset();
  id_ = buildProgram(name, vertexBody, fragmentBody);
  return id_ != 0;
}
void Program::reset() {
  if (id_) glDeleteProgram(id_);
  id_ = 0;
}

GLuint Texture::id() {
  if (!id_) glGenTextures(1, &id_);
  return id_;
}
void Texture::reset() {
  if (id_) glDeleteTextures(1, &id_);
  id_ = 0;
}

}  // namespace desktop::gl
