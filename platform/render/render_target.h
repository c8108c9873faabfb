#pragma once
// An offscreen colour and depth target, for drawing the 3D view at a share of
// the window's resolution and stretching it over the window afterwards.

#include "platform/render/gl.h"

namespace desktop {

class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget() { reset(); }
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Makes the target `width` × `height` (when it is not already) and draws
  // into it from now on; false when the driver refuses it.
  bool bind(int width, int height);
  // Back to the window, stretching the target's colour over the window's
  // rectangle from (`x`, `y`).
  void blitTo(int x, int y, int width, int height) const;
  void reset();

 private:
  GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace desktop
