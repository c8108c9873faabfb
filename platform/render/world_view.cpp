/*
 * Flattens the engine's live scene into plain lists of meshes, ribbons, particles, seas and debug
 * lines, and makes no OpenGL calls. collectWorld drives it: it fetches the time and look before
 * walking the objects, because trails need the time and seas copy the wave height from the look.
 * Each active object then goes to the helper for its renderer type, or has its solid colliders
 * drawn as proxies when it has no renderers. The helpers only append to the vectors they are
 * given. Particles are not simulated from frame to frame: they are recomputed from an effect's
 * seed and age, so the same inputs give the same picture.
 */
#include "platform/render/world_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/scene_object.h"
#include "engine/debug/debug_draw.h"
#include "engine/physics/collider.h"
#include "platform/render/camera_source.h"

namespace desktop {

namespace {

using engine::Color;
using engine::MeshKind;
using engine::Quaternion;
using engine::Vector3;

// Repeatable noise from a seed and an index. The arithmetic is unsigned, so overflow wraps
// harmlessly. The low 24 bits divided by 2^24 fit a float exactly, which keeps the result at 0 or
// above and strictly below 1.
float hash01(uint32_t seed, uint32_t i) {
  uint32_t h = seed * 747796405u + i * 2891336453u + 12345u;
  h ^= h >> 16;
  h *= 2246822519u;
  h ^= h >> 13;
  h *= 3266489917u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// A unit vector whose height is spread evenly between `minY` and 1; `z` is that height and is
// returned as Y. A `minY` of 0.5 keeps directions within 60 degrees of straight up, and the
// default covers the whole sphere. The max() stops rounding from handing sqrt a negative number.
Vector3 randomDirection(uint32_t seed, uint32_t i, float minY = -1) {
  float z = minY + (1 - minY) * hash01(seed, i * 3 + 1);
  float a = 2 * engine::math::kPi * hash01(seed, i * 3 + 2);
  float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(a), z, r * std::sin(a)};
}

Color mix(Color a, Color b, float t) { return Color::lerp(a, b, t); }
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// Walks from the object up to the root. "Untagged" passes the question to the parent, while any
// other tag settles it: an untagged turret under an "Enemy" hull gets the enemy colour, but a
// child tagged "Cargo" under a "Player" gets the prop colour.
const Color& tagColor(const engine::SceneObject& object) {
  for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
    const std::string& tag = t->object().tag();
    if (tag == "Player") return kPlayerColor;
    if (tag == "Enemy") return kEnemyColor;
    if (tag != "Untagged") return kPropColor;
  }
  return kPropColor;
}

// Unlike tagColor, this does not stop at other tags, so a "Cargo" child of a "Player" still counts
// as part of a ship although it is coloured as a prop.
bool shipTagged(const engine::SceneObject& object) {
  for (const engine::Transform* t = &object.transform(); t; t = t->parent())
    if (t->object().tag() == "Player" || t->object().tag() == "Enemy") return true;
  return false;
}

Mat4 worldOf(const engine::SceneObject& object) {
  const engine::Transform& t = object.transform();
  return Mat4::pose(t.position(), t.rotation(), t.lossyScale());
}

void addProxy(const engine::Collider& collider, const Mat4& world, std::vector<MeshInstance>& out) {
  const engine::ColliderGeometry g = collider.geometry();
  const Color color = tagColor(collider.object());
  // The centre is applied inside the object's matrix, so the object's rotation and scale act on
  // the offset as well as on the shape.
  const Mat4 at = world * Mat4::translation(g.center);
  switch (g.kind) {
    case engine::ColliderGeometry::Kind::Box: {
      const Vector3 s = g.size;
      // Compares the size before the object's own scale is applied. A 10 × 8 × 30 box passes (30
      // against 20 and 16); a 10 × 8 × 18 box stays a plain box.
      if (shipTagged(collider.object()) && s.z >= 2 * s.x && s.z >= 2 * s.y) {
        // For unit meshes centred on their origin, the two parts fill the collider's height
        // without a gap. With s.y = 4 the hull runs from -2 to 0.6 and the superstructure from 0.6
        // to 2. Change the factors together.
        out.push_back(
            {MeshKind::ShipHull,
             at * Mat4::translation({0, -0.175f * s.y, 0}) * Mat4::scale({s.x, 0.65f * s.y, s.z}),
             color});
        out.push_back({MeshKind::Superstructure,
                       at * Mat4::translation({0, 0.325f * s.y, -0.08f * s.z}) *
                           Mat4::scale({0.55f * s.x, 0.35f * s.y, 0.3f * s.z}),
                       color});
      } else {
        out.push_back({MeshKind::Box, at * Mat4::scale(s), color});
      }
      break;
    }
    case engine::ColliderGeometry::Kind::Sphere:
      out.push_back({MeshKind::Sphere, at * Mat4::scale(Vector3::one() * (2 * g.radius)), color});
      break;
    case engine::ColliderGeometry::Kind::Capsule: {
      // Along Y, then turned onto its axis; caps stay round whatever the length.
      Mat4 turn;
      // Axis 0 is X and 2 is Z; 1 is already Y and needs no turn. The direction of the quarter
      // turn does not matter, as the capsule is the same at both ends.
      if (g.axis == 0) turn = Mat4::rotation(Quaternion::angleAxis(90, Vector3::forward()));
      if (g.axis == 2) turn = Mat4::rotation(Quaternion::angleAxis(90, Vector3::right()));
      const float d = 2 * g.radius;
      // The height includes both caps. Height 2 with radius 0.5 gives a body of 1 and cap centres
      // at ±0.5. When the height is below the diameter the body becomes 0 and the caps coincide as
      // one sphere.
      const float body = std::max(0.0f, g.height - d);
      const Mat4 base = at * turn;
      out.push_back({MeshKind::Cylinder, base * Mat4::scale({d, body, d}), color});
      for (float side : {-1.0f, 1.0f})
        out.push_back(
            {MeshKind::Sphere,
             base * Mat4::translation({0, side * body * 0.5f, 0}) * Mat4::scale(Vector3::one() * d),
             color});
      break;
    }
  }
}

void addLine(const engine::LineRenderer& line, const Mat4& world, std::vector<Ribbon>& out) {
  const auto& p = line.positions;
  if (p.size() < 2) return;
  std::vector<Vector3> points(p.begin(), p.end());
  if (!line.useWorldSpace)
    for (Vector3& v : points) v = world.transformPoint(v);
  float total = 0;
  for (size_t i = 1; i < points.size(); ++i) total += Vector3::distance(points[i - 1], points[i]);
  float run = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    float len = Vector3::distance(points[i - 1], points[i]);
    // When all points coincide the total is 0; fixed fractions of 0 and 1 avoid dividing by it.
    float f0 = total > 0 ? run / total : 0, f1 = total > 0 ? (run + len) / total : 1;
    run += len;
    out.push_back({points[i - 1], points[i], engine::math::lerp(line.startWidth, line.endWidth, f0),
                   engine::math::lerp(line.startWidth, line.endWidth, f1),
                   mix(line.startColor, line.endColor, f0),
                   mix(line.startColor, line.endColor, f1)});
  }
}

// Builds bands backwards from the object's present position, so the trail stays attached to it
// between recorded points. One band is added per point. With a `time` of 2, a point laid 0.5 s ago
// is styled a quarter of the way to the end values.
void addTrail(const engine::TrailRenderer& trail, double now, std::vector<Ribbon>& out) {
  const auto& pts = trail.points();
  if (pts.empty() || trail.time <= 0) return;
  auto style = [&](double at, float& width, Color& color) {
    // The early return above keeps the divisor positive; the clamp gives points older than `time`
    // the end style.
    float f = engine::math::clamp01(static_cast<float>((now - at) / trail.time));
    // Newest end is the start of the trail.
    width = engine::math::lerp(trail.startWidth, trail.endWidth, f);
    color = mix(trail.startColor, trail.endColor, f);
  };
  Vector3 head = trail.transform().position();
  double headTime = now;
  // Testing before decrementing lets the unsigned index reach 0 without wrapping.
  for (size_t k = pts.size(); k-- > 0;) {
    float w0, w1;
    Color c0, c1;
    style(headTime, w0, c0);
    style(pts[k].time, w1, c1);
    out.push_back({head, pts[k].position, w0, w1, c0, c1});
    head = pts[k].position;
    headTime = pts[k].time;
  }
}

}  // namespace

Look lookOf(const engine::RenderSettings* s) {
  // The defaults live in the component; a local one stands in when absent.
  // Never destroyed: it must outlive the engine's tables at exit.
  struct Defaults : engine::RenderSettings {};
  static const Defaults* defaults = new Defaults;
  if (!s) s = defaults;
  // Filled by position, so this list must follow the field order of Look; swapping neighbours of
  // one type, such as the fog distances, would still compile.
  return {s->skyColor, s->horizonColor, s->fogStart, s->fogEnd,     s->sunEuler,
          s->sunColor, s->ambientColor, s->ocean,    s->oceanColor, s->waveHeight};
}

// The camera's own aspect wins when positive. The clip planes are forced apart so that the depth
// range cannot collapse: near 0 and far 0 become 0.01 and 0.11.
Mat4 ViewCamera::projection(float viewAspect) const {
  const float aspect = this->aspect > 0 ? this->aspect : viewAspect;
  const float nearZ = std::max(0.01f, nearClip);
  const float farZ = std::max(nearZ + 0.1f, farClip);
  return orthographic ? Mat4::orthographic(orthographicSize, aspect, nearZ, farZ)
                      : Mat4::perspective(fieldOfView, aspect, nearZ, farZ);
}

void effectParticles(const engine::ParticleEffect& e, const Mat4& world,
                     std::vector<Particle>& out) {
  if (!e.isPlaying() || e.duration <= 0) return;
  // A looping effect wraps: 5 s into a 2 s loop is age 1 and t = 0.5. Otherwise the age may pass
  // the duration, and only t is held at 1.
  const float age = e.loop ? std::fmod(e.elapsed(), e.duration) : e.elapsed();
  const float t = engine::math::clamp01(age / e.duration);
  const Vector3 centre = world.transformPoint({0, 0, 0});
  // Subtracting the centre leaves a pure direction, and normalizing removes the object's scale, so
  // a flash's reach depends on `size` alone.
  const Vector3 ahead = (world.transformPoint({0, 0, 1}) - centre).normalized();
  const float s = e.size;
  const uint32_t seed = e.seed;
  const Color white{1, 0.97f, 0.85f, 1};
  const Color smoke{0.25f, 0.24f, 0.23f, 1};
  const float gravity = 9.81f;
  switch (e.kind) {
    case engine::ParticleKind::Explosion: {
      // Fast at first, then slowing: half way through the time the fireball has covered 0.75 of
      // its growth.
      const float grow = 1 - (1 - t) * (1 - t);
      for (uint32_t i = 0; i < 14; ++i) {
        Vector3 d = randomDirection(seed, i, -0.2f);
        float r = 0.4f + 0.6f * hash01(seed, i + 100);
        Color c =
            t < 0.35f ? mix(white, e.color, t / 0.35f) : mix(e.color, smoke, (t - 0.35f) / 0.65f);
        // Additive drawing ends at t = 0.3, before the colour starts towards smoke at 0.35,
        // because additive blending cannot darken what is behind it.
        out.push_back({centre + d * (0.5f * s * grow * r),
                       s * 0.35f * (0.6f + 0.8f * r) * (0.5f + t), withAlpha(c, (1 - t) * 0.95f),
                       t < 0.3f});
      }
      for (uint32_t i = 0; i < 8; ++i) {
        // The index offsets 40 here and 80 below give each layer its own directions instead of
        // repeating those of the fireball.
        Vector3 d = randomDirection(seed, i + 40, 0.2f);
        out.push_back({centre + d * (0.35f * s * t) + Vector3{0, 0.7f * s * t, 0},
                       s * 0.45f * (0.4f + t), withAlpha(smoke, 0.55f * (1 - t)), false});
      }
      for (uint32_t i = 0; i < 10; ++i) {
        Vector3 d = randomDirection(seed, i + 80, 0.1f);
        float time = age;
        // Uses age in seconds, not t, so the fall is equally fast whatever the duration: 4.905
        // units after one second.
        Vector3 p = centre + d * (s * 2.2f * time) + Vector3{0, -0.5f * gravity * time * time, 0};
        if (t < 0.6f) out.push_back({p, s * 0.06f, withAlpha(white, 1 - t / 0.6f), true});
      }
      break;
    }
    case engine::ParticleKind::Smoke:
    case engine::ParticleKind::Fire: {
      const bool fire = e.kind == engine::ParticleKind::Fire;
      const uint32_t n = 12;
      for (uint32_t i = 0; i < n; ++i) {
        // Each particle runs the same cycle, shifted by a twelfth, which makes a steady column. At
        // t = 0.5, particle 9 is at 1.25, which wraps to 0.25. Alpha reaches 0 as `a` nears 1,
        // hiding the jump back to the source.
        float a = std::fmod(t + static_cast<float>(i) / n, 1.0f);
        Vector3 drift = randomDirection(seed, i, 0) * (0.3f * s * a);
        Vector3 p = centre + Vector3{drift.x, (fire ? 0.8f : 2.0f) * s * a, drift.z};
        Color c = fire ? mix(white, e.color, a) : e.color;
        // The effect colour's own alpha counts here; the other kinds replace it.
        out.push_back({p, s * (fire ? 0.4f * (1 - a) + 0.1f : 0.3f + 0.5f * a),
                       withAlpha(c, (fire ? 0.9f : 0.5f) * (1 - a) * e.color.a), fire});
      }
      break;
    }
    case engine::ParticleKind::MuzzleFlash: {
      // The flash lasts for the first half of the duration. Its four puffs line up ahead, at 1,
      // 0.8, 0.6 and 0.4 of the current size.
      if (t > 0.5f) break;
      float f = 1 - t / 0.5f;
      for (uint32_t i = 0; i < 4; ++i) {
        float k = static_cast<float>(i);
        out.push_back({centre + ahead * (s * 0.3f * k), s * f * (1 - 0.2f * k),
                       withAlpha(mix(white, e.color, k / 4), f), true});
      }
      break;
    }
    case engine::ParticleKind::Splash: {
      for (uint32_t i = 0; i < 14; ++i) {
        Vector3 d = randomDirection(seed, i, 0.5f);
        float speed = s * (1.5f + hash01(seed, i + 7));
        Vector3 p = centre + Vector3{d.x * speed * 0.4f * age,
                                     d.y * speed * age - 0.5f * gravity * age * age,
                                     d.z * speed * 0.4f * age};
        // Drops that have fallen a little below the starting height are left out, as if they had
        // gone back under the surface.
        if (p.y < centre.y - 0.1f * s) continue;
        out.push_back({p, s * 0.18f, withAlpha({0.95f, 0.97f, 1, 1}, 0.85f * (1 - t)), false});
      }
      break;
    }
    case engine::ParticleKind::Sparks:
    case engine::ParticleKind::Debris: {
      const bool debris = e.kind == engine::ParticleKind::Debris;
      for (uint32_t i = 0; i < 12; ++i) {
        Vector3 d = randomDirection(seed, i, 0.1f);
        float speed = s * (debris ? 1.2f : 2.5f) * (0.5f + hash01(seed, i + 3));
        Vector3 p = centre + d * (speed * age) + Vector3{0, -0.5f * gravity * age * age, 0};
        // Debris stays opaque for as long as the effect plays, while sparks fade to nothing at t =
        // 1.
        out.push_back({p, s * (debris ? 0.12f : 0.05f),
                       debris ? withAlpha(smoke, 1) : withAlpha(mix(white, e.color, t), 1 - t),
                       !debris});
      }
      break;
    }
  }
}

WorldView collectWorld(const engine::Engine& engine) {
  WorldView view;
  view.time = engine.time().time();
  view.cameras = findCameras(engine);
  view.look = lookOf(engine.findObjectOfType<engine::RenderSettings>());

  for (engine::SceneObject* object : engine.allObjects()) {
    if (!object->activeInHierarchy() || object->isDestroyed()) continue;
    // Disabled renderers count here too, so switching off an object's only renderer hides the
    // object and does not bring up its collider proxies.
    const auto renderers = object->getComponents<engine::Renderer>();
    std::vector<const engine::Collider*> solids;
    if (renderers.empty())
      for (const engine::Collider* c : object->getComponents<engine::Collider>())
        if (c->enabled() && !c->isTrigger()) solids.push_back(c);
    if (renderers.empty() && solids.empty()) continue;
    const Mat4 world = worldOf(*object);
    for (const engine::Collider* c : solids) addProxy(*c, world, view.meshes);
    for (const engine::Renderer* r : renderers) {
      if (!r->enabled()) continue;
      if (const auto* m = dynamic_cast<const engine::MeshRenderer*>(r)) {
        // Water becomes a Sea instead of a mesh. A Sea has a centre and half-sizes but no
        // rotation, so the object's turn is not passed on. fabs keeps a mirrored object's extents
        // positive: size 20 at scale -3 gives a half-size of 30.
        if (m->mesh == MeshKind::Water) {
          const engine::Transform& t = object->transform();
          const Vector3 scale = t.lossyScale();
          Sea sea;
          sea.present = true;
          sea.centre = t.transformPoint(m->offset);
          sea.height = sea.centre.y;
          sea.color = m->color;
          sea.waveHeight = view.look.waveHeight;
          sea.halfX = std::fabs(m->size.x * scale.x) * 0.5f;
          sea.halfZ = std::fabs(m->size.z * scale.z) * 0.5f;
          view.seas.push_back(sea);
          continue;
        }
        // The offset is applied outside the mesh's size, so it is scaled by the object but not by
        // `size`.
        view.meshes.push_back({m->mesh, world * Mat4::translation(m->offset) * Mat4::scale(m->size),
                               m->color, m->unlit});
      } else if (const auto* l = dynamic_cast<const engine::LineRenderer*>(r)) {
        addLine(*l, world, view.ribbons);
      } else if (const auto* tr = dynamic_cast<const engine::TrailRenderer*>(r)) {
        addTrail(*tr, view.time, view.ribbons);
      } else if (const auto* p = dynamic_cast<const engine::ParticleEffect*>(r)) {
        effectParticles(*p, world, view.particles);
      }
    }
  }
  // The settings' ocean is added only when no water mesh supplied a sea. Its half-sizes stay 0, so
  // it reaches the horizon, at height 0.
  if (view.seas.empty() && view.look.ocean) {
    Sea sea;
    sea.present = true;
    sea.color = view.look.oceanColor;
    sea.waveHeight = view.look.waveHeight;
    view.seas.push_back(sea);
  }
  if (const auto* debug = engine.system<engine::DebugDraw>())
    for (const engine::DebugLine& l : debug->lines())
      view.debugLines.push_back({l.from, l.to, 1, 1, l.color, l.color});
  return view;
}

}  // namespace desktop
