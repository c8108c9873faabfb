#pragma once
// Draws a UiBatch: shapes as anti-aliased distance fields, text from the
// font's distance atlas. Plain rectangles, rounded panels, glyphs and icons
// each have their own program, so software rendering pays per pixel only for
// the shape it draws.

#include "platform/render/font.h"
#include "platform/render/gl.h"
#include "platform/render/ui_painter.h"

namespace desktop {

class UiRenderer {
 public:
  // Needs a current OpenGL context; false when the shader failed.
  bool init(const Font& font);
  // Into `width` × `height` pixels from (`x`, `y`) at the bottom left.
  void draw(const UiBatch& batch, int width, int height, int x = 0, int y = 0);

 private:
  static constexpr int kKinds = 4;
  gl::Program programs_[kKinds];
  gl::VertexArray vao_;
  gl::Buffer buffer_;
  gl::Texture atlas_;
};

}  // namespace desktop
