#pragma once
// Draws a UiBatch with one shader: shapes as anti-aliased distance fields,
// text from the font's distance atlas.

#include "platform/render/font.h"
#include "platform/render/gl.h"
#include "platform/render/ui_painter.h"

namespace desktop {

class UiRenderer {
 public:
  // Needs a current OpenGL context; false when the shader failed.
  bool init(const Font& font);
  void draw(const UiBatch& batch, int width, int height);

 private:
  gl::Program program_;
  gl::VertexArray vao_;
  gl::Buffer buffer_;
  gl::Texture atlas_;
};

}  // namespace desktop
