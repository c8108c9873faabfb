#pragma once
// What the 3D view shows, read from the engine each frame without any
// drawing: the camera, the sea and sky, and every shape, line, trail and
// particle. The renderer turns it into OpenGL calls; tests read it directly.
//
// How a scene object says what it looks like:
// - its enabled renderers (engine/render/renderer_model.h) say it precisely;
// - otherwise each enabled, solid collider is drawn as a proxy of its shape:
//   a box, a sphere or a capsule; a long box on a "Player" or "Enemy" object
//   (at least twice as long as wide and as high) is drawn as a ship's hull
//   with a superstructure;
// - proxies take their colour from the nearest tag up the hierarchy:
//   `kPlayerColor` for "Player", `kEnemyColor` for "Enemy", `kPropColor` else.

#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/color.h"
#include "engine/render/renderer_model.h"
#include "platform/render/mat4.h"

namespace desktop {

inline constexpr engine::Color kPlayerColor{0.27f, 0.45f, 0.78f, 1};
inline constexpr engine::Color kEnemyColor{0.72f, 0.22f, 0.18f, 1};
inline constexpr engine::Color kPropColor{0.58f, 0.58f, 0.56f, 1};

struct ViewCamera {
  engine::Vector3 position;
  engine::Quaternion rotation;
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half height
  float aspect = 0;            // width over height; 0: the view's
  // Part of the window, as fractions (x, y, width, height), origin bottom left.
  float viewport[4] = {0, 0, 1, 1};
  int depth = 0;                            // higher draws later, on top
  std::optional<engine::Color> clearColor;  // a solid background instead of the sky

  Mat4 view() const { return Mat4::view(position, rotation); }
  Mat4 projection(float aspect) const;
};

struct MeshInstance {
  engine::MeshKind mesh;
  Mat4 model;
  engine::Color color;
  bool unlit = false;
};

// A camera-facing band from `a` to `b`.
struct Ribbon {
  engine::Vector3 a, b;
  float widthA, widthB;
  engine::Color colorA, colorB;
};

struct Particle {
  engine::Vector3 position;
  float size;  // diameter
  engine::Color color;
  bool additive = false;
};

struct Sea {
  bool present = false;
  float height = 0;
  engine::Color color;
  float waveHeight = 0.35f;
  // Half-sizes; 0: to the horizon.
  float halfX = 0, halfZ = 0;
  engine::Vector3 centre;
};

// The scene's RenderSettings, or their defaults.
struct Look {
  engine::Color skyColor, horizonColor;
  float fogStart, fogEnd;
  engine::Vector3 sunEuler;
  engine::Color sunColor, ambientColor;
  bool ocean;
  engine::Color oceanColor;
  float waveHeight;
};
Look lookOf(const engine::RenderSettings* settings);

struct WorldView {
  std::vector<ViewCamera> cameras;  // by depth, lowest first
  std::vector<MeshInstance> meshes;
  std::vector<Ribbon> ribbons;
  std::vector<Particle> particles;
  std::vector<Ribbon> debugLines;  // drawn one pixel wide
  Look look;
  std::vector<Sea> seas;
  double time = 0;  // game time, for the waves
};

WorldView collectWorld(const engine::Engine& engine);

// The particles of one effect at its current age.
void effectParticles(const engine::ParticleEffect& effect, const Mat4& world,
                     std::vector<Particle>& out);

}  // namespace desktop
