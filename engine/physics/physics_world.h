#pragma once
// The physics world of one engine: rigid bodies, colliders, queries and
// contact moments, simulated with Bullet in fixed substeps.
//
// See engine/physics/README.md for which pairs report moments and when.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace engine {

namespace detail {
class PhysicsCore;
}

class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  // Brings bodies and colliders up to date with the transforms, simulates
  // `step` seconds, writes the simulated poses back and sends the contact
  // moments of the step.
  void physicsStep(float step) override;
  void componentDestroyed(Component& component) override;

  std::vector<Collider*> overlapSphere(Vector3 center, float radius,
                                       uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Include);
  void overlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                     uint32_t layerMask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::Include);
  std::optional<RaycastHit> raycast(Vector3 origin, Vector3 direction,
                                    float maxDistance = kMaxQueryDistance,
                                    uint32_t layerMask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::Include);
  std::optional<RaycastHit> sphereCast(Vector3 origin, float radius, Vector3 direction,
                                       float maxDistance = kMaxQueryDistance,
                                       uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Include);

  void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool isCollisionIgnored(const Collider& a, const Collider& b) const;
  void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool getIgnoreLayerCollision(int layerA, int layerB) const;

  Vector3 gravity() const;
  void setGravity(Vector3 gravity);

  // Substeps one step is cut into: the fewest that keep each at most 1/120 s.
  static int substepsFor(float step);

  // The simulation alone, without pose sync, write-back or contact moments;
  // lets a benchmark weigh what this layer adds to Bullet.
  void simulateOnly(float step);

  detail::PhysicsCore& core() { return *core_; }

 private:
  std::unique_ptr<detail::PhysicsCore> core_;
};

// The engine's physics world, made on first use.
PhysicsWorld& physicsWorld(Engine& engine = Engine::current());

}  // namespace engine
