#pragma once
// Internal to the physics layer: the Bullet side of bodies and colliders.
//
// Each enabled Rigidbody owns one btRigidBody whose compound shape holds the
// solid colliders attached to it. A trigger attached to a body gets a collision
// object of its own that follows the body, since Bullet decides contact
// response per object, not per child shape. But a body whose only collider
// sits on its own object, centred, lends that collider's shape to its
// btRigidBody instead of a one-child compound: a box collides as a box (Bullet
// pairs plain shapes far faster than compounds), and a lone trigger (a
// projectile) gives no response and is one object in the broadphase, not two. A collider without a
// body is a static collision object. Every collision object's user pointer is an ObjectInfo; every
// collider shape's user pointer is its ColliderRec.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/contact.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact_dispatch.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace engine::detail {

inline btVector3 toBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Changes whenever a transform on the way from `t` to the root is written or
// the chain itself changes; cheap enough to check every collider every step.
inline uint64_t chainStamp(const Transform& t) {
  uint64_t h = 1469598103934665603ull;
  for (const Transform* p = &t; p; p = p->parent()) {
    h = (h ^ reinterpret_cast<uintptr_t>(p)) * 1099511628211ull;
    h = (h ^ p->revision()) * 1099511628211ull;
  }
  return h;
}

// What a body checks of its transform: a root's revision alone, which grows
// with every write and every change of parent, or below a parent the chain's
// stamp.
inline uint64_t bodyStamp(const Transform& t) { return t.parent() ? chainStamp(t) : t.revision(); }

// The same for the chain from `t` up to, not including, `stop`: what places
// a collider within its body.
inline uint64_t chainStampBelow(const Transform& t, const Transform* stop) {
  uint64_t h = 1469598103934665603ull;
  for (const Transform* p = &t; p && p != stop; p = p->parent()) {
    h = (h ^ reinterpret_cast<uintptr_t>(p)) * 1099511628211ull;
    h = (h ^ p->revision()) * 1099511628211ull;
  }
  return h;
}

// Whether Bullet's freed blocks are kept for reuse (bullet_memory.cpp); the
// physics world's making refers to it so that the allocator is linked in.
bool bulletMemoryRecycled();

// Substeps of at most 1/120 s that one step is cut into.
int substepsFor(float step);

struct BodyRec;
struct ColliderRec;
class PhysicsCore;

// What a collision object's broadphase bounds were last made from. Bullet
// makes them from the shape and two poses alone, so while those stay as
// they were, so do the bounds.
struct BoundsMemo {
  bool valid = false;
  const btCollisionShape* shape = nullptr;
  btTransform pose = btTransform::getIdentity();
  btTransform interpolation = btTransform::getIdentity();
  btVector3 min{0, 0, 0}, max{0, 0, 0};
};

struct ObjectInfo {
  ObjectInfo(BodyRec* b = nullptr, ColliderRec* c = nullptr, bool t = false, bool e = false)
      : body(b), collider(c), trigger(t), empty(e) {}
  BodyRec* body = nullptr;          // the body the object moves with
  ColliderRec* collider = nullptr;  // its only collider; null for a body's compound
  bool trigger = false;
  bool empty = false;  // a body's compound without children: touches nothing
  BoundsMemo bounds;   // reset whenever the object is rebuilt
};

// A body's predicted pose and what it was predicted from: pose, velocities, step.
struct PredictMemo {
  bool valid = false;
  btTransform from = btTransform::getIdentity();
  btVector3 linear{0, 0, 0}, angular{0, 0, 0};
  btScalar step = 0;
  btTransform predicted = btTransform::getIdentity();
};

struct ColliderRec {
  PhysicsCore* core = nullptr;
  Collider* collider = nullptr;
  Transform* transform = nullptr;  // the collider's, fixed for its life
  uint64_t serial = 0;
  BodyRec* owner = nullptr;
  bool attached = false;  // placed as the owner's part or as a static object
  bool trigger = false;   // as placed
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static collider, or a body's trigger
  ObjectInfo info;
  btTransform local = btTransform::getIdentity();  // in the owner's frame
  uint64_t localStamp = 0;                         // chainStampBelow the owner, for `local`
  int childIndex = -1;                             // in the owner's compound
  bool inWorld = false;
  size_t slot = 0;  // in the core's watch list
  uint64_t shapeRevision = ~0ull;
  Vector3 shapeScale;
  bool poseDirty = true;
};

// The fields every per-body pass of a step reads sit together at the front,
// on one cache line of their own; what only a few passes read follows.
struct alignas(64) BodyRec {
  std::unique_ptr<btRigidBody> rigid;
  Transform* transform = nullptr;  // the body's, fixed for its life
  uint64_t stamp = 0;  // bodyStamp of its transform when last seen
  // Steps ended where they began, at rest, since the transform, shape or
  // bounds were last changed from outside; while at rest, Bullet's steps
  // would leave it as it is, so they pass it by.
  int stillSteps = 0;
  int partnerCount = -1;        // its broadphase partners, in the core's partners_, once gathered
  bool inWorld = false;         // simulated: in Bullet's world, or apart from it
  bool apart = false;           // dynamic and touching nothing: stepped outside Bullet
  bool kinematic = false;       // as simulated
  bool hasTriggers = false;     // with objects of their own that follow the body
  bool frozen = false;          // some of its axes are frozen (its settings' constraints)
  bool kinematicMoved = false;  // a kinematic body moved since the last step
  bool touched = false;         // in contact (not a trigger's) during the last step
  bool swept = false;           // a shot swept along its way this step instead of paired by Bullet
  bool resting = false;
  bool falls = false;      // gravity pulls it along some axis it is free to move on
  bool triggered = false;  // it has triggers: the one it wears, or ones that follow it
  bool shot = false;       // it wears a trigger sphere: its only collider, centred on its object
  float shotRadius = 0;    // that sphere's radius
  btVector3 substepVelocity{0, 0, 0};  // at the substep's start, for the pairs it forms
  // The pose the step began at, alone on the second line: the step's readying
  // and its write-back read it for every moving body.
  btTransform stepStart = btTransform::getIdentity();
  // What the write-back and the sweeps read next, together on the third and
  // fourth lines.
  std::vector<ColliderRec*> colliders;  // attached ones, by creation once rebuilt
  ColliderRec* carried = nullptr;       // the collider whose shape the body itself wears
  Vector3 syncedPosition;
  bool basisWritten = false;
  bool dirty = true;  // shape, mass or pairing to rebuild
  // The basis the transform's rotation was last written from, while nothing else wrote it.
  alignas(64) btMatrix3x3 writtenBasis = btMatrix3x3::getIdentity();
  Quaternion syncedRotation;
  Rigidbody* body = nullptr;
  PhysicsCore* core = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  ObjectInfo info;
  size_t partnerFrom = 0, partnerFill = 0;
  uint64_t solveRound = 0;  // the substep whose solver took the body
  // Bullet's damping and prediction read these in turn, a line further on.
  alignas(64) btScalar dampStep = -1;
  btScalar linearDamping = 0, angularDamping = 0;  // what the keeps are for
  btScalar linearKeep = 1, angularKeep = 1;        // of the velocities per substep
  PredictMemo prediction;
};

struct PairKey {
  uint64_t lo = 0, hi = 0;  // collider serials
  auto operator<=>(const PairKey&) const = default;
};
struct PairKeyHash {
  size_t operator()(const PairKey& k) const noexcept {
    return std::hash<uint64_t>()(k.lo * 0x9E3779B97F4A7C15ull ^ k.hi);
  }
};

// Pair key to index, cleared every step without freeing: an open-addressing
// table whose slots count as empty unless stamped with the current round.
class PairIndex {
 public:
  void clear() {
    ++round_;
    used_ = 0;
  }
  // The index stored for `key`, inserting `value` first if it is new.
  std::pair<size_t, bool> tryEmplace(const PairKey& key, size_t value) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = probe(key);
    if (slot.round == round_) return {slot.value, false};
    slot = {key, value, round_};
    ++used_;
    return {value, true};
  }
  size_t at(const PairKey& key) const { return const_cast<PairIndex*>(this)->probe(key).value; }

 private:
  struct Slot {
    PairKey key;
    size_t value = 0;
    uint64_t round = 0;
  };
  Slot& probe(const PairKey& key) {
    const size_t mask = slots_.size() - 1;
    uint64_t h = key.lo * 0x9E3779B97F4A7C15ull ^ key.hi * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.round != round_ || slot.key == key) return slot;
    }
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
    const uint64_t live = round_;
    ++round_;  // every new slot (round 0 or stale) reads as empty
    used_ = 0;
    for (const Slot& s : old)
      if (s.round == live) {
        probe(s.key) = {s.key, s.value, round_};
        ++used_;
      }
  }
  std::vector<Slot> slots_;
  uint64_t round_ = 1;
  size_t used_ = 0;
};

class PhysicsCore {
 public:
  PhysicsCore();
  ~PhysicsCore();
  PhysicsCore(const PhysicsCore&) = delete;
  PhysicsCore& operator=(const PhysicsCore&) = delete;

  void addBody(Rigidbody& body);
  void removeBody(Rigidbody& body);
  void bodySettingsChanged(BodyRec& rec, bool kinematicChanged);
  void addCollider(Collider& collider);
  // A disabled collider's record is parked with it, so that a pooled object
  // taken out again allocates nothing.
  void removeCollider(Collider& collider, bool park = false);
  void dropParked(Collider& collider);
  // The geometry or the trigger flag changed.
  void colliderChanged() { collidersChanged_ = true; }
  void componentDestroyed(Component& component);

  void sync();
  void step(float dt);
  void simulateOnly(float dt);

  std::vector<Collider*> overlapSphere(Vector3 center, float radius, uint32_t mask,
                                       QueryTriggers triggers);
  // The same into `out`, which keeps its capacity: no allocation once warm.
  void overlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, uint32_t mask,
                     QueryTriggers triggers);
  int slowSphereTest(const btCollisionObject& object, const btVector3& c, btScalar r);
  std::optional<RaycastHit> raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                    uint32_t mask, QueryTriggers triggers);
  std::optional<RaycastHit> sphereCast(Vector3 origin, float radius, Vector3 direction,
                                       float maxDistance, uint32_t mask, QueryTriggers triggers);

  void ignore(const Collider& a, const Collider& b, bool ignore);
  bool ignored(uint64_t a, uint64_t b) const;
  bool anyIgnored() const { return !ignores_.empty(); }
  void ignoreLayers(int a, int b, bool ignore);
  bool layersIgnored(int a, int b) const;
  // Whether contacts between the two colliders are ruled out by their layers.
  bool layersApart(const ColliderRec& a, const ColliderRec& b) const;
  bool shouldPair(const ObjectInfo& a, const ObjectInfo& b) const;

  Vector3 gravity() const { return gravity_; }
  void setGravity(Vector3 gravity);

 private:
  class SteppedWorld;
  struct PairFilter : btOverlapFilterCallback {
    const PhysicsCore* core = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };
  struct PairState {
    PairKey key;
    bool trigger = false;
    Ref<Collider> lo, hi;
    Ref<Rigidbody> loBody, hiBody;
    Vector3 relativeVelocityLo;
  };
  struct Accum {
    PairKey key;
    ColliderRec* lo = nullptr;
    ColliderRec* hi = nullptr;
    bool trigger = false;
    int substep = -1;
    Vector3 relativeVelocityLo;          // of hi relative to lo, when first seen this step
    std::vector<ContactPoint> contacts;  // from the last substep, normals toward lo
  };
  struct Event {
    ContactMoment moment = ContactMoment::Begin;
    bool trigger = false;
    Ref<Collider> lo, hi;
    Ref<Rigidbody> loBody, hiBody;
    Vector3 relativeVelocityLo;
    uint32_t contactFrom = 0, contactCount = 0;  // in eventContacts_
    int onlySide = -1;                           // 0: lo only, 1: hi only
  };

  BodyRec* findOwner(const ColliderRec& c) const;
  void assignOwners();
  void attachStatic(ColliderRec& c);
  void detach(ColliderRec& c);
  void rebuildBody(BodyRec& b);
  void updateMassProps(BodyRec& b);
  void addBodyToWorld(BodyRec& b);
  void removeBodyFromWorld(BodyRec& b);
  void placeFollowers(BodyRec& b);
  void setOwner(ColliderRec& c, BodyRec* owner);
  void markDirty(BodyRec& b) {
    b.dirty = true;
    bodiesDirty_ = true;
  }
  void syncBodyPose(BodyRec& b);
  void refreshCollider(ColliderRec& c);
  bool shapeOutdated(const ColliderRec& c) const;
  void rebuildShape(ColliderRec& c);
  btTransform colliderWorldPose(const ColliderRec& c) const;
  btTransform colliderLocalPose(const ColliderRec& c) const;
  void refreshPairs(ColliderRec& c);

  bool needsSubsteps(const BodyRec& b, float dt) const;
  bool slowlyMoved(const BodyRec& b) const;
  void sweepTriggers(int substep);
  void coverWay(BodyRec& b);
  void gatherPartners();
  bool sweepsWhole(const BodyRec& b, float dt) const;
  void sweepTrigger(ColliderRec& shot, const btCollisionObject& object, const btTransform& from,
                    const btTransform& to, int substep, bool always);
  void offsetFall(float dt, btScalar sign);
  void preSubstep();
  void collectContacts(int substep);
  Accum& accumFor(ColliderRec* a, ColliderRec* b, bool trigger, int substep);
  void writeBack();
  void buildEvents();
  void dispatch(std::vector<Event>& events);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<SteppedWorld> world_;
  PairFilter filter_;
  Vector3 gravity_{0, -9.81f, 0};

  std::vector<std::unique_ptr<BodyRec>> bodies_;
  std::vector<std::unique_ptr<ColliderRec>> colliders_;
  std::vector<std::unique_ptr<ColliderRec>> parked_;  // by ColliderRec::slot
  std::vector<std::unique_ptr<BodyRec>> spareBodies_;
  std::vector<std::unordered_map<const SceneObject*, BodyRec*>::node_type> spareNodes_;
  // What the per-step scan reads, packed apart from the records; one entry
  // per collider, in the order of colliders_.
  struct Watch {
    const Transform* transform;
    uint64_t stamp;
    ColliderRec* rec;
    bool onBody;  // on its owner's own object, which the owner's check covers
  };
  std::vector<Watch> watch_;
  std::vector<ColliderRec*> moved_;  // during sync
  std::vector<BodyRec*> falling_;    // bodies gravity pulls, in a whole step
  // Of the step, in body order: the shots swept along their way, and the
  // bodies whose triggers may be (a lone trigger, or triggers that follow).
  std::vector<BodyRec*> swept_, sweeping_;
  bool collidersChanged_ = false;
  bool boundsFollow_ = false;    // sync is the step's own: the step refreshes bounds
  bool movedKinematic_ = false;  // a kinematic body was moved since the last step
  std::unordered_map<const SceneObject*, BodyRec*> bodyByObject_;
  bool sharedObjects_ = false;  // some object has had two bodies at once
  bool structureDirty_ = false;
  bool bodiesDirty_ = false;  // some body's record is to be rebuilt
  std::unordered_set<PairKey, PairKeyHash> ignores_;
  // Bit b of entry a: layers a and b pair. Symmetric.
  std::array<uint32_t, 32> layerPairs_;
  bool layersFiltered_ = false;  // some pair of layers is ignored

  std::vector<Accum> accum_;
  size_t accumCount_ = 0;
  PairIndex accumIndex_;
  // Scratch of buildEvents, kept so that a step allocates nothing once warm.
  std::vector<PairState> current_;
  std::vector<size_t> order_;
  std::vector<Event> ends_, begins_, continues_;
  std::vector<PairState> previous_;  // pairs touching after the last step, by key
  std::vector<Event> pendingEnds_;   // owed to partners of colliders that left
  std::vector<Event> events_;
  std::vector<Event> dispatching_;
  std::vector<ContactPoint> eventContacts_;         // of the step's events
  Collision collision_;                             // handed to each collision moment
  std::vector<ColliderRec*> found_;                 // overlapSphere's scratch
  std::vector<const btBroadphaseProxy*> partners_;  // of the swept shots, by shot
  struct ShotPair {
    BodyRec* shot;
    const btBroadphaseProxy* partner;
  };
  std::vector<ShotPair> shotPairs_;  // gatherPartners' scratch, in pair order
};

}  // namespace engine::detail
