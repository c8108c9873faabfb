/*
 * Gives access to the physics simulation at two levels. The static Physics functions look up the
 * current engine's world through physicsWorld() and hand it their arguments; that world passes
 * them on to its PhysicsCore, which does the work and holds the state. The world is created and
 * given to the engine on first need, so no setup call is required and even a getter such as
 * Physics::gravity() can bring it into being.
 */
#include "engine/physics/physics_world.h"

#include "engine/physics/bullet_world.h"

namespace engine {

// The core is created with the world and lives as long as it does, so the methods below use core_
// without a null check.
PhysicsWorld::PhysicsWorld(Engine&) : core_(std::make_unique<detail::PhysicsCore>()) {}
// Defaulted here because the header only forward-declares PhysicsCore, and unique_ptr needs the
// complete type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::physicsStep(float step) { core_->step(step); }
void PhysicsWorld::componentDestroyed(Component& component) {
  core_->componentDestroyed(component);
}
void PhysicsWorld::simulateOnly(float step) { core_->simulateOnly(step); }
int PhysicsWorld::substepsFor(float step) { return detail::substepsFor(step); }

std::vector<Collider*> PhysicsWorld::overlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                                   QueryTriggers triggers) {
  return core_->overlapSphere(center, radius, layerMask, triggers);
}
void PhysicsWorld::overlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                                 uint32_t layerMask, QueryTriggers triggers) {
  // The caller's vector goes straight through with no temporary in between, which is what lets its
  // capacity be reused.
  core_->overlapSphere(center, radius, out, layerMask, triggers);
}
std::optional<RaycastHit> PhysicsWorld::raycast(Vector3 origin, Vector3 direction,
                                                float maxDistance, uint32_t layerMask,
                                                QueryTriggers triggers) {
  return core_->raycast(origin, direction, maxDistance, layerMask, triggers);
}
std::optional<RaycastHit> PhysicsWorld::sphereCast(Vector3 origin, float radius, Vector3 direction,
                                                   float maxDistance, uint32_t layerMask,
                                                   QueryTriggers triggers) {
  return core_->sphereCast(origin, radius, direction, maxDistance, layerMask, triggers);
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  core_->ignore(a, b, ignore);
}
bool PhysicsWorld::isCollisionIgnored(const Collider& a, const Collider& b) const {
  // The lookup goes by serial number, so const colliders are enough, while ignore() above takes
  // the colliders themselves.
  return core_->ignored(a.serial(), b.serial());
}
void PhysicsWorld::ignoreLayerCollision(int layerA, int layerB, bool ignore) {
  core_->ignoreLayers(layerA, layerB, ignore);
}
bool PhysicsWorld::getIgnoreLayerCollision(int layerA, int layerB) const {
  return core_->layersIgnored(layerA, layerB);
}

Vector3 PhysicsWorld::gravity() const { return core_->gravity(); }
void PhysicsWorld::setGravity(Vector3 gravity) { core_->setGravity(gravity); }

PhysicsWorld& physicsWorld(Engine& engine) {
  // Looking for an existing world first keeps later calls on the same one, along with its bodies,
  // gravity and ignored pairs.
  if (auto* existing = engine.system<PhysicsWorld>()) return *existing;
  auto made = std::make_unique<PhysicsWorld>(engine);
  // Taken before the move, which leaves made empty; the world stays at the same address while the
  // engine takes ownership.
  PhysicsWorld& ref = *made;
  engine.addSystem(std::move(made));
  return ref;
}

// ---------------------------------------------------------------- Physics

std::vector<Collider*> Physics::overlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                              QueryTriggers triggers) {
  return physicsWorld().overlapSphere(center, radius, layerMask, triggers);
}
void Physics::overlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                            uint32_t layerMask, QueryTriggers triggers) {
  physicsWorld().overlapSphere(center, radius, out, layerMask, triggers);
}
std::optional<RaycastHit> Physics::raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                           uint32_t layerMask, QueryTriggers triggers) {
  return physicsWorld().raycast(origin, direction, maxDistance, layerMask, triggers);
}
std::optional<RaycastHit> Physics::raycast(const Ray& ray, float maxDistance, uint32_t layerMask,
                                           QueryTriggers triggers) {
  // Unpacks the ray and joins the same path as the overload above, so both give the same hit.
  return physicsWorld().raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}
std::optional<RaycastHit> Physics::sphereCast(Vector3 origin, float radius, Vector3 direction,
                                              float maxDistance, uint32_t layerMask,
                                              QueryTriggers triggers) {
  return physicsWorld().sphereCast(origin, radius, direction, maxDistance, layerMask, triggers);
}
void Physics::ignoreCollision(Collider* a, Collider* b, bool ignore) {
  // A null pointer or a collider paired with itself is dropped before any world is looked up or
  // created. The world is the current engine's, not one found from the colliders, so both should
  // belong to that engine.
  if (a && b && a != b) physicsWorld().ignoreCollision(*a, *b, ignore);
}
bool Physics::isCollisionIgnored(const Collider* a, const Collider* b) {
  // Null on either side answers false without touching the world.
  return a && b && physicsWorld().isCollisionIgnored(*a, *b);
}
void Physics::ignoreLayerCollision(int layerA, int layerB, bool ignore) {
  physicsWorld().ignoreLayerCollision(layerA, layerB, ignore);
}
bool Physics::getIgnoreLayerCollision(int layerA, int layerB) {
  return physicsWorld().getIgnoreLayerCollision(layerA, layerB);
}
Vector3 Physics::gravity() { return physicsWorld().gravity(); }
void Physics::setGravity(Vector3 gravity) { physicsWorld().setGravity(gravity); }

}  // namespace engine
