#pragma once
// Queries and settings of the physics world of the current engine.
//
// Every query takes a 32-bit layer mask (bit n selects colliders whose scene
// object is on layer n). Queries bring the world up to date with the
// transforms first, so a collider moved or added a moment ago is found.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/vector.h"
#include "engine/physics/ray.h"

namespace engine {

class Collider;
class Rigidbody;

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Queries reach no farther than this, whatever distance they are given.
inline constexpr float kMaxQueryDistance = 100000.0f;

// Whether a query reports trigger colliders.
enum class QueryTriggers { Include, Ignore };

struct RaycastHit {
  Vector3 point;
  Vector3 normal;  // of the surface hit, pointing back toward the query
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider moves with, if any
};

class Physics {
 public:
  // Every collider overlapping the sphere, ordered by collider creation.
  static std::vector<Collider*> overlapSphere(Vector3 center, float radius,
                                              uint32_t layerMask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::Include);
  // The same into `out` (cleared first), which keeps its capacity: a caller
  // that scans every frame allocates nothing once warm.
  static void overlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                            uint32_t layerMask = kAllLayers,
                            QueryTriggers triggers = QueryTriggers::Include);
  // The nearest hit along the ray; `direction` need not be normalised. A ray
  // that starts inside a collider does not hit that collider.
  static std::optional<RaycastHit> raycast(Vector3 origin, Vector3 direction,
                                           float maxDistance = kMaxQueryDistance,
                                           uint32_t layerMask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::Include);
  static std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = kMaxQueryDistance,
                                           uint32_t layerMask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::Include);
  // The first collider a sphere meets when swept along `direction`; the hit's
  // distance is how far the sphere's centre travelled. Colliders the sphere
  // overlaps at its start are not hit.
  static std::optional<RaycastHit> sphereCast(Vector3 origin, float radius, Vector3 direction,
                                              float maxDistance = kMaxQueryDistance,
                                              uint32_t layerMask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::Include);

  // Two colliders that ignore each other neither collide nor report contact
  // moments; an ongoing contact ends at the next step.
  static void ignoreCollision(Collider* a, Collider* b, bool ignore = true);
  static bool isCollisionIgnored(const Collider* a, const Collider* b);
  // Colliders on two ignored layers (0 to 31; a layer may ignore itself) never
  // pair: no collision, no contact moments. Queries still see them, as they
  // select by mask. Every pair of layers collides until told otherwise; an
  // ongoing contact ends at the next step. Layers out of range are left alone.
  static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool getIgnoreLayerCollision(int layerA, int layerB);

  static Vector3 gravity();
  static void setGravity(Vector3 gravity);
};

}  // namespace engine
