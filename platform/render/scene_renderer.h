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

// How much the picture costs: sea detail, particles, draw distance and the
// share of the window's resolution the 3D view is drawn at.
struct RenderQuality {
  int waterRings = 90, waterSegments = 96;
  float particleShare = 1;      // of the particles, drawn evenly spread
  float drawDistanceScale = 1;  // of the fog's end; meshes past it are left out
  float resolutionScale = 1;    // of the window's pixels, for the 3D view only
  bool waterRipples = true;     // small ripples and sun glints on the sea

  static RenderQuality high() { return {}; }
  static RenderQuality low() { return {40, 48, 0.5f, 0.6f, 0.6f, false}; }
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs a current OpenGL context; false when a shader failed.
  bool init();
  // Draws into `width` × `height` pixels of the current framebuffer, from
  // (`x`, `y`) at the bottom left.
  void draw(const WorldView& view, int width, int height, int x = 0, int y = 0);
  // Takes effect from the next draw.
  void setQuality(const RenderQuality& quality);
  const RenderQuality& quality() const { return quality_; }
  // Colour the window shows where no camera draws.
  static constexpr float kNoCameraColor[3] = {0.06f, 0.09f, 0.14f};

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RenderQuality quality_;
};

}  // namespace desktop
