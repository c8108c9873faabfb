#pragma once
// Small OpenGL helpers. Shaders are written once in the common subset of
// GLSL 3.30 core and GLSL ES 3.00: `shaderHeader` is the only difference.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>
#include <string_view>

namespace desktop::gl {

// "#version 330 core" here; "#version 300 es" on a GLES 3.0 context.
inline constexpr const char* kShaderHeader =
#ifdef __EMSCRIPTEN__
    "#version 300 es\n"
#else
    "#version 330 core\n"
#endif
    "precision highp float;\n"
    "precision highp int;\n";

// Compiles and links; on failure logs the driver's message under `name` and
// returns 0.
GLuint buildProgram(std::string_view name, std::string_view vertexBody,
                    std::string_view fragmentBody);

// Owns one buffer, vertex array, texture or program name.
class Buffer {
 public:
  Buffer() = default;
  ~Buffer() { reset(); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  GLuint id();
  void reset();

 private:
  GLuint id_ = 0;
};

class VertexArray {
 public:
  VertexArray() = default;
  ~VertexArray() { reset(); }
  VertexArray(const VertexArray&) = delete;
  VertexArray& operator=(const VertexArray&) = delete;
  GLuint id();
  void reset();

 private:
  GLuint id_ = 0;
};

class Program {
 public:
  Program() = default;
  ~Program() { reset(); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  bool build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody);
  GLuint id() const { return id_; }
  GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
  void reset();

 private:
  GLuint id_ = 0;
};

class Texture {
 public:
  Texture() = default;
  ~Texture() { reset(); }
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  GLuint id();
  void reset();

 private:
  GLuint id_ = 0;
};

}  // namespace desktop::gl
