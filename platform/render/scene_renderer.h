#pragma once
// Draws a WorldView with OpenGL: sky with sun and horizon, the sea with
// moving waves and fog, instanced low-poly meshes under one directional
// light, then trails, lines and particles.

#include <array>
#include <memory>
#include <vector>

#include "platform/render/gl.h"
#include "platform/render/world_view.h"

namespace desktop {

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs a current OpenGL context; false when a shader failed.
  bool init();
  // Draws into the current framebuffer's `width` × `height` pixels.
  void draw(const WorldView& view, int width, int height);
  // Colour the window shows where no camera draws.
  static constexpr float kNoCameraColor[3] = {0.06f, 0.09f, 0.14f};

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
