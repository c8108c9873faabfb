#pragma once
// Cameras that draw into a render target (engine::Camera::targetTexture)
// rather than onto the screen, and the UI elements that show those pictures
// (engine::TargetImage): the minimap's sea and ships in its round panel.
//
// Each frame, after the main view: `drawTargets` renders every target camera
// into an offscreen texture of its target's size (one framebuffer object per
// name, made on first use), and `drawPictures` lays each shown picture over
// its element's screen rectangle, cut to a circle where asked, before the
// rest of the UI is drawn on top.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/color.h"
#include "engine/ui/ui_rect.h"
#include "platform/render/gl.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/world_view.h"

namespace desktop {

// A picture on screen: which texture, where (pixels, origin bottom left),
// tinted, and whether cut to the ellipse in the rectangle.
struct TargetPicture {
  std::string texture;
  engine::Rect rect;
  engine::Color color;
  bool round = false;
};

// The shown TargetImage elements, back to front, in screen pixels; no GL.
std::vector<TargetPicture> collectTargetPictures(const engine::Engine& engine,
                                                 engine::Vector2 screenSize);

class TargetPass {
 public:
  TargetPass();
  ~TargetPass();
  TargetPass(const TargetPass&) = delete;
  TargetPass& operator=(const TargetPass&) = delete;

  // Needs a current OpenGL context; false when the shader failed.
  bool init();
  // Renders each target camera of the engine into its texture with `scene`,
  // reusing the frame's collected `view` (its camera list is swapped for the
  // target's and put back). Restores the framebuffer and viewport it found.
  void drawTargets(const engine::Engine& engine, SceneRenderer& scene, WorldView& view);
  // Draws the pictures into the current framebuffer's `width` × `height`
  // pixels from (`x`, `y`), where the UI is drawn.
  void drawPictures(const std::vector<TargetPicture>& pictures, int width, int height, int x = 0,
                    int y = 0);

  // Whether a texture of that name has been drawn (tests).
  bool hasTarget(const std::string& name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
