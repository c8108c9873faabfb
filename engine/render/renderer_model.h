#pragma once
// What scene objects look like, for whatever draws them (the desktop front
// end); headless runs keep these as plain data. Every kind of renderer is a
// `Renderer`, so "every renderer on an object" can be switched on and off at
// once through the component's enabled flag.
//
// Sizes are in the object's local units, before the transform's scale.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {

class Renderer : public Component {};

// Shapes built in code by the front end. Elongated shapes run along local
// +Z (bow, muzzle, nose); upright ones along +Y.
enum class MeshKind {
  Box,
  Sphere,
  Capsule,         // along Y: size.y is the full height, size.x the diameter
  Cylinder,        // along Y
  Cone,            // along Y, tip up
  Plane,           // flat in XZ, size.x by size.z
  ShipHull,        // bow at +Z; size = beam, height, length
  Superstructure,  // bridge and funnel on a deck
  Turret,          // a rotating mount with its barrels along +Z
  Barrel,          // along +Z
  Mast,            // a thin pole with a yard
  Missile,         // along +Z
  Bullet,          // a tracer along +Z; drawn bright
  Buoy,
  Rock,
  Water,  // the sea at this object's height; size.x/size.z 0: to the horizon
};

class MeshRenderer : public Renderer {
 public:
  MeshKind mesh = MeshKind::Box;
  Color color{0.6f, 0.6f, 0.62f, 1};
  Vector3 size{1, 1, 1};
  // Centre of the shape in the object's local space.
  Vector3 offset{};
  // Drawn at full brightness, without light or fog (tracers, flashes).
  bool unlit = false;
};

// A polyline of camera-facing segments (ray shots, chain lightning).
class LineRenderer : public Renderer {
 public:
  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  float startWidth = 0.2f;
  float endWidth = 0.2f;
  Color startColor{1, 0.9f, 0.5f, 1};
  Color endColor{1, 0.6f, 0.2f, 1};

  int positionCount() const { return static_cast<int>(positions.size()); }
  void setPositionCount(int count) { positions.resize(count < 0 ? 0 : count); }
  // Grows the list as needed.
  void setPosition(int index, Vector3 position);
};

// A ribbon left behind by a moving object (missile smoke, wakes). The points
// are recorded after every frame's late updates and fade over `time` seconds
// of game time.
class TrailRenderer : public Renderer {
 public:
  struct Point {
    Vector3 position;
    double time = 0;
  };

  float time = 1;
  float startWidth = 0.5f;
  float endWidth = 0;
  Color startColor{1, 1, 1, 0.8f};
  Color endColor{1, 1, 1, 0};
  // A new point once the object has moved this far from the last one.
  float minVertexDistance = 0.2f;
  bool emitting = true;

  // Oldest first; the object's current position is not among them.
  const std::vector<Point>& points() const { return state_.points; }
  void clear() { state_.points.clear(); }

 protected:
  void onLateFrame() override;
  void onDisable() override { clear(); }

 private:
  // Not copied with the trail.
  struct State {
    std::vector<Point> points;
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };
  State state_;
};

// A burst or a stream of particles. The front end draws them from the kind,
// the seed and the time since `play`, so nothing is simulated here.
enum class ParticleKind { Explosion, Smoke, Fire, MuzzleFlash, Splash, Sparks, Debris };

class ParticleEffect : public Renderer {
 public:
  ParticleKind kind = ParticleKind::Explosion;
  Color color{1, 0.6f, 0.2f, 1};
  // Rough diameter of the effect at its largest.
  float size = 4;
  // Seconds one cycle lasts, in game time.
  float duration = 1.5f;
  bool loop = false;
  bool playOnEnable = true;
  uint32_t seed = 1;

  void play();
  void stop() { state_.playing = false; }
  // Playing and, unless looping, still within `duration`.
  bool isPlaying() const;
  // Game seconds since `play`; 0 when stopped.
  float elapsed() const;

 protected:
  void onEnable() override {
    if (playOnEnable) play();
  }

 private:
  struct State {
    bool playing = false;
    double startedAt = 0;
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };
  State state_;
};

// The look of the scene's world; the first active one counts, and without
// one the defaults below apply.
class RenderSettings : public Component {
 public:
  Color skyColor{0.36f, 0.6f, 0.86f, 1};
  Color horizonColor{0.78f, 0.86f, 0.92f, 1};
  // Distance fog between these camera distances, toward `horizonColor`.
  float fogStart = 150;
  float fogEnd = 1400;
  // Direction the sunlight travels, as Euler angles (pitch, yaw, roll).
  Vector3 sunEuler{50, 30, 0};
  Color sunColor{1, 0.96f, 0.88f, 1};
  Color ambientColor{0.42f, 0.47f, 0.55f, 1};
  // An endless sea at height 0 when no Water mesh is in the scene.
  bool ocean = true;
  Color oceanColor{0.05f, 0.27f, 0.4f, 1};
  float waveHeight = 0.35f;
};

}  // namespace engine
