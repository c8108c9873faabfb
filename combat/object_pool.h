#pragma once
// Recycling of projectiles, effects and wrecks: `ObjectPool` on each
// recyclable object, one `ObjectPoolManager` per scene, published through
// `WeaponSystem::Pool` by the scene's `WeaponSystemManager`.
//
// A pooled object is either out (`Active`, active in the scene) or waiting
// (inactive, at the pose of its last spawn); the pool never destroys it.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer_model.h"

class ObjectPool;

class ObjectPoolManager : public engine::Component {
 public:
  ObjectPoolManager() = default;
  // A copy starts with nothing made.
  ObjectPoolManager(const ObjectPoolManager& other) : engine::Component(other) {}

  // A waiting copy of `prefab` sent out again, or a new copy. The form
  // without `lifeTime` keeps the pool component's own `LifeTime`.
  engine::SceneObject* Instantiate(engine::SceneObject& prefab, engine::Vector3 position,
                                   engine::Quaternion rotation);
  engine::SceneObject* Instantiate(engine::SceneObject& prefab, engine::Vector3 position,
                                   engine::Quaternion rotation, float lifeTime);

  // Live pool components made so far (out or waiting), and those waiting for
  // `prefab`.
  size_t madeCount() const;
  size_t waitingCount(const engine::SceneObject& prefab) const;

 private:
  friend class ObjectPool;
  void returned(ObjectPool& pool);

  std::vector<engine::Ref<ObjectPool>> usedObject;
  // Returned copies by template serial, so a spawn never walks `usedObject`.
  std::unordered_map<uint64_t, std::vector<engine::Ref<ObjectPool>>> waiting_;
  size_t pruneAt_ = 64;
};

class ObjectPool : public engine::Component {
 public:
  ObjectPool() = default;
  // Settings only: the copy has no caches and belongs to no manager.
  ObjectPool(const ObjectPool& other);

  // The object is out in the scene.
  bool Active = false;
  // The template this copy was made from.
  engine::Ref<engine::SceneObject> Prefab;
  // Seconds before the object returns by itself; 0 or less: never.
  float LifeTime = 0;

  // `lifeTime` -1 keeps `LifeTime`.
  void OnSpawn(engine::Vector3 position, engine::Vector3 scale, engine::Quaternion rotation,
               engine::SceneObject* prefab, float lifeTime);
  // Returns the object to the pool now.
  void Destroying();
  // Returns it after `time` seconds of game time.
  void Destroying(float time);
  void SetDestroy(float time) { Destroying(time); }
  void OnDestroyed() { Destroying(); }

  // Game time of the pending timed return; negative when none.
  double returnTime() const { return returnAt_; }

 protected:
  void onEnable() override;
  void onFrame() override;

 private:
  friend class ObjectPoolManager;
  void cacheParts();
  void startTimedReturn();
  // Out of the frame walk until `returnAt_` falls due.
  void awaitReturn();

  engine::Vector3 objPosition_;
  engine::Quaternion objRotation_;
  engine::Vector3 objScale_{1, 1, 1};
  engine::Ref<engine::Rigidbody> rigidBody_;
  engine::Ref<engine::LineRenderer> lineRenderer_;
  std::vector<engine::Ref<engine::TrailRenderer>> trailRenderers_;
  std::vector<float> trailTimes_;
  engine::Ref<engine::Renderer> renderer_;
  engine::Ref<engine::ParticleEffect> particles_;
  bool cached_ = false;
  double returnAt_ = -1;
  engine::Ref<ObjectPoolManager> manager_;
  bool onFreeList_ = false;
  uint32_t enables_ = 0;  // `onEnable` calls, so a spawn sees whether it ran
};

// The scene's pool manager, or none: a scene without one runs without pooling.
class WeaponSystem {
 public:
  WeaponSystem() = delete;
  static inline engine::Ref<ObjectPoolManager> Pool;
};

// Publishes the scene's first `ObjectPoolManager` as `WeaponSystem::Pool`.
class WeaponSystemManager : public engine::Component {
 protected:
  void onCreate() override;
};

namespace combat {

// How long a spawned object lasts when it is not pooled; 0: until destroyed
// by other means.
struct SpawnLife {
  float pooled = -1;  // handed to the pool; -1 keeps the pool component's own
  float copy = 0;     // a plain copy is destroyed after this many seconds
};

// Spawns `prefab` through the scene's pool manager when there is one, else as
// an active copy. Either way the object is out and active.
engine::SceneObject* spawn(engine::SceneObject& prefab, engine::Vector3 position,
                           engine::Quaternion rotation, SpawnLife life = {});
// The same lifetime for both ways.
inline SpawnLife lifeOf(float seconds) { return {seconds, seconds}; }

// Whether `pool` is a pooled object's handle (a manager exists to take it back).
// Inline: every projectile asks, each frame and step.
inline bool pooled(const ObjectPool* pool) { return pool && WeaponSystem::Pool.get() != nullptr; }
// A pooled object waiting in its pool (not out in the scene).
inline bool waitingInPool(const ObjectPool* pool) {
  return pool && !pool->Active && WeaponSystem::Pool.get() != nullptr;
}
// Returns a pooled object, or destroys the object.
void disappear(engine::SceneObject& object, ObjectPool* pool);

// Whether `prefab` only shows: every component in its tree draws, is a pool
// component, or is a rigid body with no collider in the tree to meet
// anything with. Such a thing (a flash, a spark, a spent case, a piece of
// debris) changes nothing the game can tell but the picture.
bool onlyShows(const engine::SceneObject& prefab);

// Whether a spawn of `prefab` may be left out: no picture is shown and the
// prefab only shows. The caller still draws the random numbers the spawn
// would have used, so that a game plays the same with a picture or without.
// The answer for the last prefab asked is kept: prefabs are not changed
// once their scene is built.
class UnseenSpawns {
 public:
  bool leaveOut(engine::SceneObject& prefab);

 private:
  uint64_t prefab_ = 0;
  bool onlyShows_ = false;
};

// Game times within this of each other count as reached: frame times summed
// in floats drift by far less.
inline constexpr double kDueEpsilon = 1e-6;
// For a component that waits out of the frame walk for a game time `at`:
// true when it is due already (game time + kDueEpsilon >= at); otherwise
// `call(component, at)` runs at the start of the first frame in which it is,
// and false. The call is the component's to check (a time set again since)
// and to resume its moment.
using DueCall = void (*)(engine::Component& component, double at);
bool callWhenDue(engine::Component& component, double at, DueCall call);

}  // namespace combat
