#include "engine/physics/bullet_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine::detail {

namespace {

// Collisions count from this separation on, so that a resting contact does
// not flicker; triggers need a true overlap.
constexpr float kContactOffset = 0.01f;
constexpr float kTriggerOffset = 0.0f;
constexpr float kMaxSubstep = 1.0f / 120.0f;
// A body is slow while one step moves it at most this share of its extent
// along each axis and turns it at most this many radians.
constexpr float kSlowTravel = 0.1f;
constexpr float kSlowTurn = 0.05f;
// How many of its steps' ways a swept shot's broadphase bounds reach.
constexpr float kWayAhead = 8.0f;
constexpr int kGroup = btBroadphaseProxy::AllFilter;
constexpr int kMask = btBroadphaseProxy::AllFilter;

ObjectInfo* infoOf(const btCollisionObject* o) {
  return o ? static_cast<ObjectInfo*>(o->getUserPointer()) : nullptr;
}

ColliderRec* childOf(const btCollisionObject* o, int index) {
  const btCollisionShape* s = o->getCollisionShape();
  if (!s || !s->isCompound()) return nullptr;
  auto* compound = static_cast<const btCompoundShape*>(s);
  if (index < 0 || index >= compound->getNumChildShapes()) return nullptr;
  return static_cast<ColliderRec*>(compound->getChildShape(index)->getUserPointer());
}

// The collider behind a hit on `o`; `index` names the child of a compound.
ColliderRec* colliderOf(const btCollisionObject* o, int index) {
  ObjectInfo* info = infoOf(o);
  if (!info) return nullptr;
  return info->collider ? info->collider : childOf(o, index);
}

// Per child pair of compounds: the colliders told to ignore each other, or
// whose layers do (a compound's children may sit on different layers).
bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* a = static_cast<ColliderRec*>(s0->getUserPointer());
  auto* b = static_cast<ColliderRec*>(s1->getUserPointer());
  if (!a || !b) return true;
  const PhysicsCore& core = *a->core;
  if (core.anyIgnored() && core.ignored(a->serial, b->serial)) return false;
  return !core.layersApart(*a, *b);
}

PairKey keyOf(uint64_t a, uint64_t b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

bool accepts(const ColliderRec& c, uint32_t mask, QueryTriggers triggers) {
  if (triggers == QueryTriggers::Ignore && c.trigger) return false;
  return (mask >> c.collider->object().layer()) & 1u;
}

bool proxyMayMatch(const btBroadphaseProxy* proxy, uint32_t mask, QueryTriggers triggers) {
  ObjectInfo* info = infoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  if (!info) return false;
  // A compound's children may sit on other layers: they are sorted out per hit.
  return info->collider ? accepts(*info->collider, mask, triggers) : true;
}

std::unique_ptr<btCollisionShape> makeShape(const ColliderGeometry& g, Vector3 scale) {
  Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  constexpr float kMin = 1e-3f;
  switch (g.kind) {
    case ColliderGeometry::Kind::Box: {
      btVector3 half(std::max(std::fabs(g.size.x) * s.x * 0.5f, kMin),
                     std::max(std::fabs(g.size.y) * s.y * 0.5f, kMin),
                     std::max(std::fabs(g.size.z) * s.z * 0.5f, kMin));
      auto box = std::make_unique<btBoxShape>(half);
      // Bullet's margin lies inside the box; a thin box needs a thinner one.
      box->setMargin(std::min(0.04f, 0.5f * half[half.minAxis()]));
      return box;
    }
    case ColliderGeometry::Kind::Sphere: {
      float r = std::max(std::fabs(g.radius) * std::max({s.x, s.y, s.z}), kMin);
      return std::make_unique<btSphereShape>(r);
    }
    case ColliderGeometry::Kind::Capsule: {
      int axis = std::clamp(g.axis, 0, 2);
      float along = s[axis];
      float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      float r = std::max(std::fabs(g.radius) * across, kMin);
      float total = std::max(std::fabs(g.height) * along, 2 * r);
      float between = total - 2 * r;  // Bullet counts the caps apart
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, between);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, between);
      return std::make_unique<btCapsuleShape>(r, between);
    }
  }
  return nullptr;
}

// The gyroscopic term of a body that does not spin is zero: skipping it
// spares most bodies (bullets) a 3x3 solve per substep, and changes nothing.
void skipGyroscopicIfStill(btRigidBody& r) {
  int flags = r.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  if (!r.getAngularVelocity().isZero()) flags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  r.setFlags(flags);
}

// A shot swept along its way this step meets what it touches there, from
// where the step began on: Bullet's own test of its pairs would only find
// again what the sweep finds at the way's start. Its pair algorithms are let
// go, so that no contact of an earlier step lingers in them.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
  for (const btBroadphaseProxy* proxy : {pair.m_pProxy0, pair.m_pProxy1}) {
    const ObjectInfo* o = infoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!o || !o->body || !o->body->swept || o->collider != o->body->carried) continue;
    if (pair.m_algorithm) {
      pair.m_algorithm->~btCollisionAlgorithm();
      dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
      pair.m_algorithm = nullptr;
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// How far a sphere of radius `r` centred at `c` (world) stays from `shape` at
// `pose`, by the distances Bullet's own pair algorithms report: a box is
// rounded by its margin, spheres and capsules are exact; 0 or less touches.
// False for shapes it does not know.
bool sphereGap(const btCollisionShape& shape, const btTransform& pose, const btVector3& c,
               btScalar r, btScalar& gap) {
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      btScalar reach = static_cast<const btSphereShape&>(shape).getRadius() + r;
      gap = (c - pose.getOrigin()).length() - reach;
      return true;
    }
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      const btVector3 half = box.getHalfExtentsWithoutMargin();
      const btVector3 local = pose.invXform(c);
      btVector3 closest = local;
      closest.setMax(-half);
      closest.setMin(half);
      gap = (local - closest).length() - (r + box.getMargin());
      return true;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      const int up = capsule.getUpAxis();
      const btScalar h = capsule.getHalfHeight();
      btVector3 local = pose.invXform(c);
      btVector3 closest(0, 0, 0);
      closest[up] = std::clamp(local[up], -h, h);
      gap = (local - closest).length() - (capsule.getRadius() + r);
      return true;
    }
    default:
      return false;
  }
}

// Whether the sphere touches the shape, touching counts; -1 for unknown shapes.
int sphereTouches(const btCollisionShape& shape, const btTransform& pose, const btVector3& c,
                  btScalar r) {
  btScalar gap = 0;
  if (!sphereGap(shape, pose, c, r, gap)) return -1;
  return gap <= 0;
}

// Whether the way of a sphere from `a` to `b` stays clear of the shape's box
// in the shape's own frame, widened by the reach of sphereGap and by far more
// than the rounding of any gap along the way: then no gap on the way is 0 or
// less, and the search below would find none. Most ways past a hull end here
// after one look instead of a search.
bool sweptSphereClear(const btCollisionShape& shape, const btTransform& pose, const btVector3& a,
                      const btVector3& b, btScalar r) {
  btVector3 half(0, 0, 0);
  btScalar reach = r;
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      reach += static_cast<const btSphereShape&>(shape).getRadius();
      break;
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      half = box.getHalfExtentsWithoutMargin();
      reach += box.getMargin();
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      half[capsule.getUpAxis()] = capsule.getHalfHeight();
      reach += capsule.getRadius();
      break;
    }
    default:
      return false;
  }
  const btVector3 from = pose.invXform(a), to = pose.invXform(b);
  btScalar size = 1;
  for (int i = 0; i < 3; ++i)
    size = std::max(
        {size, std::fabs(a[i]), std::fabs(b[i]), std::fabs(pose.getOrigin()[i]), half[i] + reach});
  const btVector3 d = to - from;
  btScalar lo = 0, hi = 1;
  for (int i = 0; i < 3; ++i) {
    const btScalar extent = half[i] + reach + btScalar(1e-4) * size;
    if (std::fabs(d[i]) < btScalar(1e-12)) {
      if (std::fabs(from[i]) > extent) return true;
      continue;
    }
    btScalar t0 = (-extent - from[i]) / d[i], t1 = (extent - from[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
    if (lo > hi) return true;
  }
  return false;
}

// Whether a sphere moving straight from `a` to `b` touches the shape on the
// way. Its gap to a convex shape is a convex function along the path, so a
// golden-section search closes in on the least gap; the gap changes no faster
// than the path is long, which rules out most shapes after a look or two.
int sweptSphereTouches(const btCollisionShape& shape, const btTransform& pose, const btVector3& a,
                       const btVector3& b, btScalar r) {
  if (sweptSphereClear(shape, pose, a, b, r)) return 0;
  btScalar g0 = 0, g1 = 0;
  if (!sphereGap(shape, pose, a, r, g0)) return -1;
  sphereGap(shape, pose, b, r, g1);
  if (g0 <= 0 || g1 <= 0) return 1;
  const btVector3 d = b - a;
  const btScalar length = d.length();
  if (std::min(g0, g1) > length * 0.5f) return 0;
  auto gapAt = [&](btScalar t) {
    btScalar g = 0;
    sphereGap(shape, pose, a + d * t, r, g);
    return g;
  };
  constexpr btScalar kGolden = 0.381966f;
  constexpr btScalar kClose = 1e-4f;  // units along the path
  btScalar lo = 0, hi = 1;
  btScalar t1 = kGolden, t2 = 1 - kGolden;
  btScalar f1 = gapAt(t1), f2 = gapAt(t2);
  for (int i = 0; i < 64 && (hi - lo) * length > kClose; ++i) {
    if (f1 <= 0 || f2 <= 0) return 1;
    // The least gap lies in [lo, hi] and is at least what the best point
    // found, less the path's length to the bracket's far end.
    const btScalar best = std::min(f1, f2);
    if (best > length * (hi - lo)) return 0;
    if (f1 < f2) {
      hi = t2;
      t2 = t1;
      f2 = f1;
      t1 = lo + kGolden * (hi - lo);
      f1 = gapAt(t1);
    } else {
      lo = t1;
      t1 = t2;
      f1 = f2;
      t2 = hi - kGolden * (hi - lo);
      f2 = gapAt(t2);
    }
  }
  return f1 <= 0 || f2 <= 0;
}

// What Bullet's setAabb does besides the bounds: the proxy moves to the
// stage list of the current round, so that it stays among the moving ones.
void keepMoving(btDbvtBroadphase& broadphase, btDbvtProxy& proxy) {
  btDbvtProxy*& from = broadphase.m_stageRoots[proxy.stage];
  if (proxy.links[0])
    proxy.links[0]->links[1] = proxy.links[1];
  else
    from = proxy.links[1];
  if (proxy.links[1]) proxy.links[1]->links[0] = proxy.links[0];
  btDbvtProxy*& to = broadphase.m_stageRoots[broadphase.m_stageCurrent];
  proxy.links[0] = nullptr;
  proxy.links[1] = to;
  if (to) to->links[0] = &proxy;
  to = &proxy;
  proxy.stage = broadphase.m_stageCurrent;
}

// All three components +0, bit for bit.
inline bool isZero(const btVector3& v) {
  uint32_t x, y, z;
  std::memcpy(&x, &v.m_floats[0], sizeof x);
  std::memcpy(&y, &v.m_floats[1], sizeof y);
  std::memcpy(&z, &v.m_floats[2], sizeof z);
  return (x | y | z) == 0;
}

// Whether any component is -0, the one value that adding +0 changes.
inline bool hasNegativeZero(const btVector3& v) {
  for (int i = 0; i < 3; ++i) {
    uint32_t x;
    std::memcpy(&x, &v.m_floats[i], sizeof x);
    if (x == 0x80000000u) return true;
  }
  return false;
}

// A body at rest: nothing moves it, nothing pulls it, no force was given it.
// Every step of Bullet's leaves such a body exactly as it is (adding zeros),
// once one step has been taken from where it stands.
bool atRest(const btRigidBody& r) {
  return isZero(r.getLinearVelocity()) && isZero(r.getAngularVelocity()) &&
         isZero(r.getTotalForce()) && isZero(r.getTotalTorque()) && isZero(r.getGravity());
}

// Bit for bit, so that what is computed from them is the same too.
bool sameVector(const btVector3& a, const btVector3& b) {
  return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

bool sameBasis(const btMatrix3x3& x, const btMatrix3x3& y) {
  return sameVector(x[0], y[0]) && sameVector(x[1], y[1]) && sameVector(x[2], y[2]);
}

bool samePose(const btTransform& a, const btTransform& b) {
  return sameVector(a.getOrigin(), b.getOrigin()) && sameBasis(a.getBasis(), b.getBasis());
}

}  // namespace

int substepsFor(float step) {
  return std::max(1, static_cast<int>(std::ceil(step / kMaxSubstep - 1e-3f)));
}

// Steps in fixed substeps of our own choosing: Bullet's own accumulator would
// drift in float and interpolate poses, and clearing forces between separate
// calls would drop continuous forces after the first substep.
class PhysicsCore::SteppedWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  template <class Pre, class Post>
  void stepFixed(btScalar step, int substeps, Pre&& pre, Post&& post) {
    btScalar sub = step / static_cast<btScalar>(substeps);
    saveKinematicState(step);
    applyGravity();
    for (int i = 0; i < substeps; ++i) {
      pre(i);
      internalSingleStepSimulation(sub);
      stepApart(sub);
      post(i);
    }
    clearForces();
    listed_ = false;
  }

  // The bodies the next stepFixed's per-body passes take, listed by the core
  // as it readies them: the dynamic bodies in Bullet's world not at rest, and
  // the kinematic ones. Each pass treats a body on its own, so the order of
  // the list is not Bullet's and need not be. Without a list (simulateOnly)
  // the passes walk Bullet's bodies as before.
  void beginList() {
    moving_.clear();
    kinematics_.clear();
    listed_ = true;
  }
  void listMoving(btRigidBody* body) { moving_.push_back(body); }
  void listKinematic(btRigidBody* body) { kinematics_.push_back(body); }

  // A dynamic body that touches nothing (no solid part, no pair) is kept out
  // of Bullet's lists and broadphase: its substep is Bullet's arithmetic for a
  // body without contacts, done here, so it pays for no per-object pass of
  // Bullet's. Bullet's order among bodies does not matter to one alone.
  void addApart(btRigidBody* body) { apart_.push_back(body); }
  void removeApart(btRigidBody* body) {
    auto at = std::find(apart_.begin(), apart_.end(), body);
    if (at != apart_.end()) apart_.erase(at);
  }

 protected:
  // No body sets a swept-motion threshold, so Bullet's predictive contacts
  // would integrate every moving body once more per substep to make none.
  // Nor does it reset hit fractions: nothing reads them before
  // integrateTransforms, which sets every body's to 1 first.
  void createPredictiveContacts(btScalar) override { releasePredictiveContacts(); }

  // Bounds are refreshed for what the step moves. Static colliders sleep and
  // kinematic bodies (with their triggers) are refreshed when moved, in
  // sync; a body without colliders meets nothing, so its bounds are left
  // where it entered.
  void updateAabbs() override {
    auto& broadphase = *static_cast<btDbvtBroadphase*>(getBroadphase());
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* o = m_collisionObjects[i];
      if (!o->isActive()) continue;
      ObjectInfo* info = infoOf(o);
      if (info && (info->empty || (info->body && info->body->kinematic))) continue;
      // A shot swept along its way has its bounds set after the step, over that
      // way; until then it stays among the moving proxies, as if its bounds
      // were set each substep, rather than drop into the tree of the still
      // ones and be taken out of it again after the step.
      if (info && info->body && info->body->swept) {
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        if (proxy && proxy->stage != btDbvtBroadphase::STAGECOUNT) keepMoving(broadphase, *proxy);
        continue;
      }
      if (info && info->body && info->body->resting && o == info->body->rigid.get()) {
        if (keepBounds(broadphase, *o, info->bounds, false)) continue;
        // Not as it was left: it is stepped as any other from here on.
        BodyRec& rec = *info->body;
        wake(rec);
        predict(*rec.rigid, &rec, substep_);
      }
      if (info && keepBounds(broadphase, *o, info->bounds)) continue;
      refreshBounds(o);
      // Only a body that does not move can meet the same inputs again.
      if (info) {
        const btRigidBody* body = info->body ? info->body->rigid.get() : nullptr;
        if (body && isZero(body->getLinearVelocity()) && isZero(body->getAngularVelocity()))
          rememberBounds(*o, info->bounds);
        else
          info->bounds.valid = false;
      }
    }
  }

 public:
  // Bullet's updateSingleAabb, step for step, but for two shortcuts that
  // change nothing: the bounds are made once when both poses are the same,
  // and a proxy whose tree leaf holds its new bounds just takes them (all
  // that setAabb would do then).
  void refreshBounds(btCollisionObject* o) {
    const btCollisionShape* shape = o->getCollisionShape();
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    btVector3 lo, hi;
    shape->getAabb(o->getWorldTransform(), lo, hi);
    lo -= threshold;
    hi += threshold;
    if (getDispatchInfo().m_useContinuous &&
        o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
        !o->isStaticOrKinematicObject() &&
        !samePose(o->getInterpolationWorldTransform(), o->getWorldTransform())) {
      btVector3 lo2, hi2;
      shape->getAabb(o->getInterpolationWorldTransform(), lo2, hi2);
      lo2 -= threshold;
      hi2 += threshold;
      lo.setMin(lo2);
      hi.setMax(hi2);
    }
    auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
    if (!proxy) return;
    if (!(o->isStaticObject() || (hi - lo).length2() < btScalar(1e12))) {
      updateSingleAabb(o);  // Bullet's own answer to bounds gone astray
      return;
    }
    auto& broadphase = *static_cast<btDbvtBroadphase*>(getBroadphase());
    if (proxy->stage != btDbvtBroadphase::STAGECOUNT &&
        proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi))) {
      ++broadphase.m_updates_call;
      proxy->m_aabbMin = lo;
      proxy->m_aabbMax = hi;
      keepMoving(broadphase, *proxy);
      return;
    }
    broadphase.setAabb(proxy, lo, hi, m_dispatcher1);
  }

 protected:
  // A body at rest (an enemy waiting at its post) would get the bounds it
  // has: Bullet's setAabb would then only keep its proxy among the moving
  // ones, which is done here by the same steps, without making the bounds.
  // A resting body's poses are those of its last step by its own rule, its
  // interpolation pose aside, which its prediction would make as it was.
  static bool keepBounds(btDbvtBroadphase& broadphase, btCollisionObject& o, const BoundsMemo& m,
                         bool comparePoses = true) {
    if (!m.valid || m.shape != o.getCollisionShape()) return false;
    auto* proxy = static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
    if (!proxy || proxy->stage == btDbvtBroadphase::STAGECOUNT) return false;
    if ((comparePoses && (!samePose(m.pose, o.getWorldTransform()) ||
                          !samePose(m.interpolation, o.getInterpolationWorldTransform()))) ||
        !sameVector(proxy->m_aabbMin, m.min) || !sameVector(proxy->m_aabbMax, m.max) ||
        !proxy->leaf->volume.Contain(btDbvtVolume::FromMM(m.min, m.max)))
      return false;
    ++broadphase.m_updates_call;
    keepMoving(broadphase, *proxy);
    return true;
  }

  static void rememberBounds(const btCollisionObject& o, BoundsMemo& m) {
    const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    m.valid = proxy && o.isActive();
    if (!m.valid) return;
    m.shape = o.getCollisionShape();
    m.pose = o.getWorldTransform();
    m.interpolation = o.getInterpolationWorldTransform();
    m.min = proxy->m_aabbMin;
    m.max = proxy->m_aabbMax;
  }

  // The predicted pose only stretches a body's bounds toward where it goes,
  // so that contacts form before it gets there. A trigger has no contacts to
  // prepare (a fast one is swept along its way after the step) and a body
  // without colliders none at all: they are only damped.
  void predictUnconstraintMotion(btScalar step) override {
    substep_ = step;
    auto one = [step](btRigidBody* body) {
      const ObjectInfo* info = infoOf(body);
      damp(*body, info ? info->body : nullptr, step);
      if (info && (info->empty || info->trigger)) {
        // A swept shot's bounds are not made from it before the integration
        // sets it again.
        if (!info->body || !info->body->swept)
          body->setInterpolationWorldTransform(body->getWorldTransform());
        return;
      }
      predict(*body, info ? info->body : nullptr, step);
    };
    if (listed_) {
      for (btRigidBody* body : moving_) one(body);
      return;
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject()) continue;
      const ObjectInfo* info = infoOf(body);
      if (info && info->body && info->body->resting) continue;  // its prediction stands
      one(body);
    }
  }

  // Bullet's prediction depends on the pose, the velocities and the step
  // alone: a body at rest takes the one it had.
  static void predict(btRigidBody& body, BodyRec* rec, btScalar step) {
    if (!rec) {
      body.predictIntegratedTransform(step, body.getInterpolationWorldTransform());
      return;
    }
    PredictMemo& m = rec->prediction;
    if (m.valid && m.step == step && sameVector(m.linear, body.getLinearVelocity()) &&
        sameVector(m.angular, body.getAngularVelocity()) &&
        samePose(m.from, body.getWorldTransform())) {
      body.setInterpolationWorldTransform(m.predicted);
      return;
    }
    body.predictIntegratedTransform(step, body.getInterpolationWorldTransform());
    m.valid = isZero(body.getLinearVelocity()) && isZero(body.getAngularVelocity());
    if (!m.valid) return;  // a moving body will not stand here again
    m.step = step;
    m.linear = body.getLinearVelocity();
    m.angular = body.getAngularVelocity();
    m.from = body.getWorldTransform();
    m.predicted = body.getInterpolationWorldTransform();
  }

  // Bullet's damping, (1 - d)^t on each velocity, with the two powers kept
  // per body while its damping and the substep stay the same.
  static void damp(btRigidBody& body, BodyRec* rec, btScalar step) {
    if (!rec) {
      body.applyDamping(step);
      return;
    }
    const btScalar linear = body.getLinearDamping(), angular = body.getAngularDamping();
    if (rec->dampStep != step || rec->linearDamping != linear || rec->angularDamping != angular) {
      rec->dampStep = step;
      rec->linearDamping = linear;
      rec->angularDamping = angular;
      rec->linearKeep = btPow(btScalar(1) - linear, step);
      rec->angularKeep = btPow(btScalar(1) - angular, step);
    }
    btVector3 v = body.getLinearVelocity();
    v *= rec->linearKeep;
    body.setLinearVelocity(v);
    btVector3 w = body.getAngularVelocity();
    w *= rec->angularKeep;
    body.setAngularVelocity(w);
  }

  // A kinematic body that was not moved keeps still: its velocity is zero
  // without deriving it from two equal poses.
  void saveKinematicState(btScalar step) override {
    auto one = [step](btRigidBody* body) {
      if (body->getInterpolationWorldTransform() == body->getWorldTransform() && step != 0) {
        const btVector3 zero(0, 0, 0);
        body->setLinearVelocity(zero);
        body->setAngularVelocity(zero);
        body->setInterpolationLinearVelocity(zero);
        body->setInterpolationAngularVelocity(zero);
        return;
      }
      body->saveKinematicState(step);
    };
    if (listed_) {
      for (btRigidBody* body : kinematics_)
        if (body->isKinematicObject()) one(body);
      return;
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isKinematicObject()) one(body);
    }
  }

  // A body that does not spin only moves: its rotation and world inertia
  // stay as they are, without Bullet's round trip through a quaternion. A
  // spinning one, or one the solver may have turned, is integrated by Bullet.
  void integrateTransforms(btScalar step) override {
    if (m_constraints.size() > 0) {
      btDiscreteDynamicsWorld::integrateTransforms(step);
      return;
    }
    // A listed step leaves the hit fraction of the bodies it passes by as it
    // is: nothing here sets it to anything but 1 (no swept integration).
    if (listed_) {
      for (btRigidBody* body : moving_) {
        body->setHitFraction(1);
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        integrate(*body, step, infoOf(body)->body->solveRound == round_);
      }
      return;
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      body->setHitFraction(1);
      if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
      const ObjectInfo* info = infoOf(body);
      if (info && info->body && info->body->resting) continue;  // it stays where it is
      integrate(*body, step, info && info->body && info->body->solveRound == round_);
    }
  }

  static void integrate(btRigidBody& body, btScalar step, bool solved) {
    if (solved || !body.getAngularVelocity().isZero()) {
      btTransform next;
      body.predictIntegratedTransform(step, next);
      body.proceedToTransform(next);
      return;
    }
    // Moved in place; set again so that Bullet counts the change as its own.
    btTransform& next = body.getWorldTransform();
    next.setOrigin(next.getOrigin() + body.getLinearVelocity() * step);
    body.setInterpolationWorldTransform(next);
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    body.setWorldTransform(next);
  }

  // A resting body has no gravity, and no forces to clear. Nor has a body
  // that gravity does not pull: its force would only gain zeros, and a sum
  // of forces begun at +0 is never -0.
  void applyGravity() override {
    if (listed_) {
      for (btRigidBody* body : moving_)
        if (!isZero(body->getGravity()) && body->isActive()) body->applyGravity();
    } else {
      for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (isZero(body->getGravity())) continue;
        const ObjectInfo* info = infoOf(body);
        if (info && info->body && info->body->resting) continue;
        if (body->isActive()) body->applyGravity();
      }
    }
    for (btRigidBody* body : apart_)
      if (!isZero(body->getGravity()) && !infoOf(body)->body->resting && body->isActive())
        body->applyGravity();
  }

  void clearForces() override {
    if (listed_) {
      for (btRigidBody* body : moving_) body->clearForces();
      for (btRigidBody* body : kinematics_) body->clearForces();
    } else {
      for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        const ObjectInfo* info = infoOf(body);
        if (info && info->body && info->body->resting) continue;
        body->clearForces();
      }
    }
    for (btRigidBody* body : apart_)
      if (!infoOf(body)->body->resting) body->clearForces();
  }

  // Bodies never sleep (each is made DISABLE_DEACTIVATION): nothing to track.
  void updateActivationState(btScalar) override {}

  // Bodies never sleep, so islands only split the solver's work: the
  // solver gets the manifolds with contacts to answer and the bodies they
  // touch, and every other body takes its forces as the solver would give
  // them, without the union-find and sorting of islands on each substep.
  void calculateSimulationIslands() override {
    if (m_constraints.size() > 0) btDiscreteDynamicsWorld::calculateSimulationIslands();
  }

  void solveConstraints(btContactSolverInfo& info) override {
    if (m_constraints.size() > 0) {  // joints are not made here; kept for Bullet's way
      btDiscreteDynamicsWorld::solveConstraints(info);
      return;
    }
    ++round_;
    manifolds_.clear();
    contactBodies_.clear();
    btDispatcher* dispatcher = m_dispatcher1;
    for (int i = 0, n = dispatcher->getNumManifolds(); i < n; ++i) {
      btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0 || !dispatcher->needsResponse(m->getBody0(), m->getBody1()))
        continue;
      manifolds_.push_back(m);
      for (const btCollisionObject* o : {m->getBody0(), m->getBody1()}) {
        if (o->isStaticOrKinematicObject()) continue;
        BodyRec* rec = infoOf(o)->body;
        if (rec->solveRound == round_) continue;
        rec->solveRound = round_;
        wake(*rec);  // the solver moves it: stepped as any other from here on
        contactBodies_.push_back(const_cast<btCollisionObject*>(o));
      }
    }
    if (!manifolds_.empty())
      m_constraintSolver->solveGroup(contactBodies_.data(), static_cast<int>(contactBodies_.size()),
                                     manifolds_.data(), static_cast<int>(manifolds_.size()),
                                     nullptr, 0, info, m_debugDrawer, dispatcher);
    const btScalar dt = info.m_timeStep;
    if (listed_) {
      for (btRigidBody* body : moving_) {
        if (body->isStaticOrKinematicObject() || !body->getInvMass()) continue;
        if (infoOf(body)->body->solveRound != round_) solveFree(*body, info, dt);
      }
      return;
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject() || !body->getInvMass()) continue;
      const BodyRec* rec = infoOf(body)->body;
      if (rec->solveRound == round_ || rec->resting) continue;
      solveFree(*body, info, dt);
    }
  }

  // A body at rest that something moves is stepped as any other from here on.
  void wake(BodyRec& rec) {
    if (!rec.resting) return;
    rec.resting = false;
    rec.stepStart = rec.rigid->getWorldTransform();  // passed by until now: where it began
    if (listed_) moving_.push_back(rec.rigid.get());
  }

  // As btSequentialImpulseConstraintSolver sets up and writes back a body
  // without contacts, term for term. Without a force the linear term is +0,
  // and without a torque or a gyroscopic term each angular one is +0 or -0
  // (zeros turned by the inertia): either leaves its velocity as it is
  // unless that holds a -0, so it is not added.
  static void solveFree(btRigidBody& body, const btContactSolverInfo& info, btScalar dt) {
    if (!isZero(body.getTotalForce()) || hasNegativeZero(body.getLinearVelocity())) {
      const btVector3 force = body.getTotalForce() * body.getInvMass() * dt;
      body.setLinearVelocity(body.getLinearVelocity() + force);
    }
    const int flags = body.getFlags();
    constexpr int kGyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT |
                                BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD |
                                BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    if (isZero(body.getTotalTorque()) && !(flags & kGyroscopic) &&
        !hasNegativeZero(body.getAngularVelocity()))
      return;
    btVector3 torque = body.getTotalTorque() * body.getInvInertiaTensorWorld() * dt;
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT)
      torque -= body.computeGyroscopicForceExplicit(info.m_maxGyroscopicForce) *
                body.getInvInertiaTensorWorld() * dt;
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD)
      torque += body.computeGyroscopicImpulseImplicit_World(dt);
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY)
      torque += body.computeGyroscopicImpulseImplicit_Body(dt);
    body.setAngularVelocity(body.getAngularVelocity() + torque);
  }

  // One substep of a body kept apart, as internalSingleStepSimulation takes
  // it: damping (no prediction: it has no contacts to prepare), the solver's
  // terms for a body without contacts, then the integration.
  void stepApart(btScalar step) {
    const btContactSolverInfo& info = getSolverInfo();
    for (btRigidBody* body : apart_) {
      body->setHitFraction(1);
      BodyRec* rec = infoOf(body)->body;
      if (rec->resting) continue;
      damp(*body, rec, step);
      if (body->getInvMass()) solveFree(*body, info, step);
      // The integration sets the interpolation pose itself.
      if (body->isActive())
        integrate(*body, step, false);
      else
        body->setInterpolationWorldTransform(body->getWorldTransform());
    }
  }

 private:
  std::vector<btRigidBody*> apart_;
  bool listed_ = false;
  std::vector<btRigidBody*> moving_, kinematics_;  // of the listed step
  uint64_t round_ = 0;
  btScalar substep_ = 0;  // the substep being taken
  std::vector<btPersistentManifold*> manifolds_;
  std::vector<btCollisionObject*> contactBodies_;
};

bool PhysicsCore::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                      btBroadphaseProxy* p1) const {
  ObjectInfo* a = infoOf(static_cast<btCollisionObject*>(p0->m_clientObject));
  ObjectInfo* b = infoOf(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return false;
  return core->shouldPair(*a, *b);
}

PhysicsCore::PhysicsCore()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<SteppedWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                            config_.get())) {
  filter_.core = this;
  static const bool recycled = bulletMemoryRecycled();
  (void)recycled;
  layerPairs_.fill(~0u);
  // A moving body's broadphase bounds reach one of their own lengths ahead,
  // so that a fast one (a bullet travels its length every substep) re-enters
  // the tree and looks for new pairs every third substep rather than each.
  broadphase_->m_prediction = 2;
  world_->getPairCache()->setOverlapFilterCallback(&filter_);
  // Static colliders sleep; their bounds are refreshed only when they move.
  world_->setForceUpdateAllAabbs(false);
  world_->setGravity(toBt(gravity_));
  dispatcher_->setNearCallback(nearCallback);
  gCompoundChildShapePairCallback = childPairAllowed;
  gCompoundCompoundChildShapePairCallback = childPairAllowed;
}

PhysicsCore::~PhysicsCore() {
  // Components normally leave before the world; any left are cut loose.
  for (auto& c : colliders_) {
    detach(*c);
    c->collider->rec_ = nullptr;
  }
  for (auto& b : bodies_) {
    removeBodyFromWorld(*b);
    b->body->rec_ = nullptr;
  }
  for (auto& c : parked_) c->collider->parked_ = nullptr;
  parked_.clear();
  colliders_.clear();
  bodies_.clear();
  world_.reset();
}

// ---------------------------------------------------------------- registry

void PhysicsCore::addBody(Rigidbody& body) {
  std::unique_ptr<BodyRec> rec;
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, nullptr, btVector3(1, 1, 1));
  if (!spareBodies_.empty()) {
    // A record, compound and Bullet body left by a body that went away.
    rec = std::move(spareBodies_.back());
    spareBodies_.pop_back();
    auto compound = std::move(rec->compound);
    auto rigid = std::move(rec->rigid);
    auto colliders = std::move(rec->colliders);
    colliders.clear();
    *rec = BodyRec{};
    rec->compound = std::move(compound);
    rec->colliders = std::move(colliders);
    info.m_collisionShape = rec->compound.get();
    rigid->~btRigidBody();
    new (rigid.get()) btRigidBody(info);
    rec->rigid = std::move(rigid);
  } else {
    rec = std::make_unique<BodyRec>();
    rec->compound = std::make_unique<btCompoundShape>();
    info.m_collisionShape = rec->compound.get();
    rec->rigid = std::make_unique<btRigidBody>(info);
  }
  BodyRec& b = *rec;
  b.core = this;
  b.body = &body;
  b.transform = &body.transform();
  b.info = {&b, nullptr, false};
  b.rigid->setUserPointer(&b.info);
  Transform& t = body.transform();
  b.syncedPosition = t.position();
  b.syncedRotation = t.rotation();
  btTransform pose(toBt(b.syncedRotation), toBt(b.syncedPosition));
  b.rigid->setWorldTransform(pose);
  b.rigid->setInterpolationWorldTransform(pose);
  b.stamp = bodyStamp(t);
  updateMassProps(b);
  b.rigid->setLinearVelocity(toBt(body.velocity_) * b.rigid->getLinearFactor());
  b.rigid->setAngularVelocity(toBt(body.angularVelocity_) * b.rigid->getAngularFactor());
  body.rec_ = &b;
  if (!spareNodes_.empty()) {
    auto node = std::move(spareNodes_.back());
    spareNodes_.pop_back();
    node.key() = &body.object();
    node.mapped() = &b;
    auto result = bodyByObject_.insert(std::move(node));
    if (!result.inserted) {
      sharedObjects_ = true;
      spareNodes_.push_back(std::move(result.node));
    }
  } else if (!bodyByObject_.emplace(&body.object(), &b).second) {
    sharedObjects_ = true;
  }
  bodies_.push_back(std::move(rec));
  structureDirty_ = true;
  bodiesDirty_ = true;  // a new record is to be built
}

void PhysicsCore::removeBody(Rigidbody& body) {
  BodyRec* b = body.rec_;
  if (!b) return;
  body.velocity_ = fromBt(b->rigid->getLinearVelocity());
  body.angularVelocity_ = fromBt(b->rigid->getAngularVelocity());
  removeBodyFromWorld(*b);
  // Its colliders turn static, or join another body, at the next sync.
  for (ColliderRec* c : b->colliders) {
    if (!c->trigger && c->shape) b->compound->removeChildShape(c->shape.get());
    c->object.reset();
    c->inWorld = false;
    setOwner(*c, nullptr);
    c->attached = false;
    c->childIndex = -1;
  }
  auto it = bodyByObject_.find(&body.object());
  if (it != bodyByObject_.end() && it->second == b) {
    spareNodes_.push_back(bodyByObject_.extract(it));
    // Another body on the same object takes over; rare, and a scan of all.
    if (sharedObjects_)
      for (auto& other : bodies_)
        if (other.get() != b && &other->body->object() == &body.object()) {
          bodyByObject_.emplace(&body.object(), other.get());
          break;
        }
  }
  body.rec_ = nullptr;
  auto at =
      std::find_if(bodies_.begin(), bodies_.end(), [&](const auto& p) { return p.get() == b; });
  spareBodies_.push_back(std::move(*at));
  bodies_.erase(at);
  structureDirty_ = true;
}

void PhysicsCore::bodySettingsChanged(BodyRec& b, bool kinematicChanged) {
  if (kinematicChanged) {
    // Bullet decides pairs when they form: the body must re-enter the world.
    b.rigid->setLinearVelocity(btVector3(0, 0, 0));
    b.rigid->setAngularVelocity(btVector3(0, 0, 0));
    markDirty(b);
    return;
  }
  updateMassProps(b);
  b.rigid->setLinearVelocity(b.rigid->getLinearVelocity() * b.rigid->getLinearFactor());
  b.rigid->setAngularVelocity(b.rigid->getAngularVelocity() * b.rigid->getAngularFactor());
}

void PhysicsCore::addCollider(Collider& collider) {
  std::unique_ptr<ColliderRec> rec;
  if (ColliderRec* p = collider.parked_) {
    // Taken back as it was left, its shape kept: it is rebuilt if outdated.
    collider.parked_ = nullptr;
    size_t at = p->slot;
    rec = std::move(parked_[at]);
    if (at + 1 < parked_.size()) {
      parked_[at] = std::move(parked_.back());
      parked_[at]->slot = at;
    }
    parked_.pop_back();
  } else {
    rec = std::make_unique<ColliderRec>();
  }
  rec->core = this;
  rec->collider = &collider;
  rec->serial = collider.serial();
  rec->transform = &collider.transform();
  rec->slot = watch_.size();
  rec->poseDirty = true;
  watch_.push_back({rec->transform, chainStamp(*rec->transform), rec.get(), false});
  collider.rec_ = rec.get();
  colliders_.push_back(std::move(rec));
  structureDirty_ = true;
}

void PhysicsCore::removeCollider(Collider& collider, bool park) {
  ColliderRec* c = collider.rec_;
  if (!c) return;
  detach(*c);
  // Partners still touching it get their end moment at the next step.
  for (auto it = previous_.begin(); it != previous_.end();) {
    if (it->key.lo != c->serial && it->key.hi != c->serial) {
      ++it;
      continue;
    }
    Event e;
    e.moment = ContactMoment::End;
    e.trigger = it->trigger;
    e.lo = it->lo;
    e.hi = it->hi;
    e.loBody = it->loBody;
    e.hiBody = it->hiBody;
    e.relativeVelocityLo = it->relativeVelocityLo;
    e.onlySide = it->key.lo == c->serial ? 1 : 0;
    pendingEnds_.push_back(std::move(e));
    it = previous_.erase(it);
  }
  collider.rec_ = nullptr;
  size_t slot = c->slot;
  watch_.erase(watch_.begin() + static_cast<std::ptrdiff_t>(slot));
  if (park) {
    c->slot = parked_.size();
    collider.parked_ = c;
    parked_.push_back(std::move(colliders_[slot]));
  }
  colliders_.erase(colliders_.begin() + static_cast<std::ptrdiff_t>(slot));
  for (size_t i = slot; i < colliders_.size(); ++i) colliders_[i]->slot = i;
}

void PhysicsCore::dropParked(Collider& collider) {
  ColliderRec* p = collider.parked_;
  if (!p) return;
  collider.parked_ = nullptr;
  size_t at = p->slot;
  if (at + 1 < parked_.size()) {
    parked_[at] = std::move(parked_.back());
    parked_[at]->slot = at;
  }
  parked_.pop_back();
}

void PhysicsCore::componentDestroyed(Component& component) {
  if (auto* body = detail::componentAs<Rigidbody>(&component)) {
    removeBody(*body);
    return;
  }
  auto* collider = engine::detail::componentAs<Collider>(&component);
  if (!collider) return;
  removeCollider(*collider);
  dropParked(*collider);
  // A destroyed collider ends its contacts without moments on either side.
  uint64_t s = collider->serial();
  std::erase_if(pendingEnds_,
                [&](const Event& e) { return e.lo.serial() == s || e.hi.serial() == s; });
  std::erase_if(ignores_, [&](const PairKey& k) { return k.lo == s || k.hi == s; });
}

// ---------------------------------------------------------------- structure

BodyRec* PhysicsCore::findOwner(const ColliderRec& c) const {
  if (bodyByObject_.empty()) return nullptr;
  for (const Transform* t = c.transform; t; t = t->parent()) {
    auto it = bodyByObject_.find(&t->object());
    if (it != bodyByObject_.end()) return it->second;
  }
  return nullptr;
}

void PhysicsCore::assignOwners() {
  structureDirty_ = false;
  for (auto& rec : colliders_) {
    ColliderRec& c = *rec;
    BodyRec* owner = findOwner(c);
    bool trigger = c.collider->isTrigger();
    if (c.attached && owner == c.owner && trigger == c.trigger) continue;
    detach(c);
    c.trigger = trigger;
    c.attached = true;
    setOwner(c, owner);
    if (owner) {
      owner->colliders.push_back(&c);
      markDirty(*owner);
    } else {
      attachStatic(c);
    }
  }
}

void PhysicsCore::attachStatic(ColliderRec& c) {
  if (!c.shape || shapeOutdated(c)) rebuildShape(c);
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  c.info = {nullptr, &c, c.trigger};
  c.object->setUserPointer(&c.info);
  c.object->setWorldTransform(colliderWorldPose(c));
  c.object->setActivationState(ISLAND_SLEEPING);
  world_->addCollisionObject(c.object.get(), kGroup, kMask);
  c.inWorld = true;
  c.poseDirty = false;
}

void PhysicsCore::detach(ColliderRec& c) {
  if (!c.attached) return;
  if (BodyRec* b = c.owner) {
    // Out of the world first, so that no pair still refers to the part.
    removeBodyFromWorld(*b);
    if (!c.trigger && c.shape) b->compound->removeChildShape(c.shape.get());
    if (b->carried == &c) {
      // The shape leaves with its collider.
      b->carried = nullptr;
      b->shot = false;
      b->triggered = b->hasTriggers;
      b->rigid->setCollisionShape(b->compound.get());
      b->info = {b, nullptr, false, false};
    }
    std::erase(b->colliders, &c);
    markDirty(*b);
  } else if (c.object && c.inWorld) {
    world_->removeCollisionObject(c.object.get());
  }
  c.object.reset();
  c.inWorld = false;
  setOwner(c, nullptr);
  c.attached = false;
  c.childIndex = -1;
}

void PhysicsCore::setOwner(ColliderRec& c, BodyRec* owner) {
  c.owner = owner;
  watch_[c.slot].onBody = owner && owner->transform == c.transform;
}

void PhysicsCore::rebuildBody(BodyRec& b) {
  removeBodyFromWorld(b);
  for (int n = b.compound->getNumChildShapes(); n > 0; --n)
    b.compound->removeChildShapeByIndex(n - 1);
  std::sort(b.colliders.begin(), b.colliders.end(),
            [](const ColliderRec* x, const ColliderRec* y) { return x->serial < y->serial; });
  b.hasTriggers = false;
  b.carried = nullptr;
  b.stillSteps = 0;
  if (b.colliders.size() == 1) {
    ColliderRec* only = b.colliders[0];
    // Its pose is the body's own: the body wears its shape, without a
    // one-child compound around it (Bullet then uses the shape's own pair
    // algorithms, and a trigger makes one broadphase object, not two).
    if (only->transform == b.transform && only->collider->geometry().center == Vector3::zero())
      b.carried = only;
  }
  for (ColliderRec* c : b.colliders) {
    if (!c->shape || shapeOutdated(*c)) rebuildShape(*c);
    c->local = colliderLocalPose(*c);
    c->localStamp = chainStampBelow(*c->transform, b.transform);
    c->poseDirty = false;
    if (c == b.carried) {
      c->object.reset();
      c->childIndex = -1;
      continue;
    }
    if (!c->trigger) {
      c->object.reset();
      c->childIndex = b.compound->getNumChildShapes();
      b.compound->addChildShape(c->local, c->shape.get());
      continue;
    }
    b.hasTriggers = true;
    c->childIndex = -1;
    if (!c->object) c->object = std::make_unique<btCollisionObject>();
    c->object->setCollisionShape(c->shape.get());
    c->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
    c->info = {&b, c, true};
    c->object->setUserPointer(&c->info);
    c->object->forceActivationState(DISABLE_DEACTIVATION);
  }
  int flags = b.rigid->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.shot = false;
  if (b.carried) {
    const bool trigger = b.carried->trigger;
    const btCollisionShape* shape = b.carried->shape.get();
    b.shot = trigger && shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    b.shotRadius = b.shot ? static_cast<const btSphereShape*>(shape)->getRadius() : 0;
    b.rigid->setCollisionShape(b.carried->shape.get());
    b.rigid->setCollisionFlags(trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE : flags);
    b.info = {&b, b.carried, trigger, false};
  } else {
    b.rigid->setCollisionShape(b.compound.get());
    b.rigid->setCollisionFlags(flags);
    b.info = {&b, nullptr, false, b.compound->getNumChildShapes() == 0};
  }
  b.triggered = b.carried ? b.carried->trigger : b.hasTriggers;
  updateMassProps(b);
  addBodyToWorld(b);
  b.dirty = false;
}

void PhysicsCore::updateMassProps(BodyRec& b) {
  const Rigidbody::Settings& s = b.body->settings_;
  btRigidBody& r = *b.rigid;
  b.kinematic = s.kinematic;
  int flags = r.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.kinematic) {
    r.setMassProps(0, btVector3(0, 0, 0));
    // Mass 0 marks a body static; a kinematic one must stay apart from those.
    r.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    float mass = std::max(s.mass, 1e-6f);
    btVector3 inertia(0.4f * mass, 0.4f * mass, 0.4f * mass);  // a unit sphere's, shapeless
    if (b.carried && !b.carried->trigger)
      b.carried->shape->calculateLocalInertia(mass, inertia);
    else if (b.compound->getNumChildShapes() > 0)
      b.compound->calculateLocalInertia(mass, inertia);
    r.setMassProps(mass, inertia);
    r.setCollisionFlags(flags);
  }
  r.updateInertiaTensor();
  uint32_t f = s.constraints;
  b.frozen = f != kFreezeNone;
  r.setLinearFactor(btVector3(f & kFreezePositionX ? 0 : 1, f & kFreezePositionY ? 0 : 1,
                              f & kFreezePositionZ ? 0 : 1));
  r.setAngularFactor(btVector3(f & kFreezeRotationX ? 0 : 1, f & kFreezeRotationY ? 0 : 1,
                               f & kFreezeRotationZ ? 0 : 1));
  // Bullet damps by (1 - d)^t; this makes the decay exp(-drag * t).
  r.setDamping(1 - std::exp(-std::max(s.drag, 0.0f)), 1 - std::exp(-std::max(s.angularDrag, 0.0f)));
  r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  r.setGravity(s.useGravity && !b.kinematic ? toBt(gravity_) : btVector3(0, 0, 0));
  // A gravity of +0 bits pulls by zeros whatever the factors.
  b.falls = !isZero(r.getGravity()) && !(r.getGravity() * r.getLinearFactor()).isZero();
  // Sleeping bodies would stop reporting contacts; bodies never sleep.
  r.forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsCore::addBodyToWorld(BodyRec& b) {
  if (b.inWorld) return;
  b.apart = !b.kinematic && b.info.empty;
  if (b.apart)
    world_->addApart(b.rigid.get());
  else
    world_->addRigidBody(b.rigid.get(), kGroup, kMask);
  b.inWorld = true;
  placeFollowers(b);
  for (ColliderRec* c : b.colliders)
    if (c->trigger && c->object) {
      world_->addCollisionObject(c->object.get(), kGroup, kMask);
      c->inWorld = true;
    }
}

void PhysicsCore::removeBodyFromWorld(BodyRec& b) {
  for (ColliderRec* c : b.colliders)
    if (c->object && c->inWorld) {
      world_->removeCollisionObject(c->object.get());
      c->inWorld = false;
    }
  if (b.inWorld && b.apart)
    world_->removeApart(b.rigid.get());
  else if (b.inWorld)
    world_->removeRigidBody(b.rigid.get());
  b.inWorld = false;
  b.apart = false;
}

void PhysicsCore::placeFollowers(BodyRec& b) {
  if (!b.hasTriggers) return;
  const btTransform& pose = b.rigid->getWorldTransform();
  for (ColliderRec* c : b.colliders)
    if (c->trigger && c->object) c->object->setWorldTransform(pose * c->local);
}

bool PhysicsCore::shapeOutdated(const ColliderRec& c) const {
  return c.shapeRevision != c.collider->revision() || c.shapeScale != c.transform->lossyScale();
}

void PhysicsCore::rebuildShape(ColliderRec& c) {
  c.shapeScale = c.transform->lossyScale();
  c.shapeRevision = c.collider->revision();
  c.shape = makeShape(c.collider->geometry(), c.shapeScale);
  c.shape->setUserPointer(&c);
}

btTransform PhysicsCore::colliderWorldPose(const ColliderRec& c) const {
  const Transform& t = *c.transform;
  Vector3 center = t.transformPoint(c.collider->geometry().center);
  return btTransform(toBt(t.rotation()), toBt(center));
}

btTransform PhysicsCore::colliderLocalPose(const ColliderRec& c) const {
  const Transform& bt = *c.owner->transform;
  Quaternion inverse = bt.rotation().inverse();
  const Transform& t = *c.transform;
  Vector3 center = t.transformPoint(c.collider->geometry().center);
  return btTransform(toBt((inverse * t.rotation()).normalized()),
                     toBt(inverse * (center - bt.position())));
}

// ---------------------------------------------------------------- sync

void PhysicsCore::sync() {
  moved_.clear();
  for (Watch& w : watch_) {
    // A collider on its body's own object moves with the body, which the
    // body's own check below catches, and no new parent can hand it to
    // another body.
    if (w.onBody && !sharedObjects_) continue;
    uint64_t s = chainStamp(*w.transform);
    if (s == w.stamp) continue;
    w.stamp = s;
    ColliderRec& c = *w.rec;
    c.poseDirty = true;
    moved_.push_back(&c);
    // A new parent may hand the collider to another body.
    if (!structureDirty_ && findOwner(c) != c.owner) structureDirty_ = true;
  }
  if (collidersChanged_) {
    collidersChanged_ = false;
    for (auto& rec : colliders_) {
      ColliderRec& c = *rec;
      if (c.shapeRevision == c.collider->revision()) continue;
      c.poseDirty = true;
      moved_.push_back(&c);
      if (c.trigger != c.collider->isTrigger()) structureDirty_ = true;
    }
  }
  if (structureDirty_) assignOwners();
  for (auto& rec : bodies_) {
    BodyRec& b = *rec;
    uint64_t s = bodyStamp(*b.transform);
    if (s == b.stamp) continue;
    b.stamp = s;
    syncBodyPose(b);
  }
  for (ColliderRec* c : moved_)
    if (c->poseDirty && c->attached) refreshCollider(*c);
  moved_.clear();
  if (bodiesDirty_) {
    bodiesDirty_ = false;
    for (auto& rec : bodies_)
      if (rec->dirty) rebuildBody(*rec);
  }
}

void PhysicsCore::syncBodyPose(BodyRec& b) {
  b.stillSteps = 0;
  b.basisWritten = false;  // the transform was written: writeBack writes it whole
  Transform& t = *b.transform;
  Vector3 p = t.position();
  Quaternion q = t.rotation();
  // The object's scale may have changed: its colliders check their shapes.
  for (ColliderRec* c : b.colliders) {
    c->poseDirty = true;
    moved_.push_back(c);
  }
  if (p == b.syncedPosition && q == b.syncedRotation) return;
  b.syncedPosition = p;
  b.syncedRotation = q;
  btTransform pose(toBt(q), toBt(p));
  // Bullet turns the world inertia only as it integrates a spin. The world
  // inertia is made from the basis alone (every path that sets a basis makes
  // it): a body only moved keeps it, bit for bit.
  const bool turned = !sameBasis(pose.getBasis(), b.rigid->getWorldTransform().getBasis());
  b.rigid->setWorldTransform(pose);
  if (turned) b.rigid->updateInertiaTensor();
  // A kinematic body keeps where it was, so that Bullet derives its velocity.
  if (!b.kinematic) b.rigid->setInterpolationWorldTransform(pose);
  if (!b.inWorld) return;
  if (b.kinematic) movedKinematic_ = b.kinematicMoved = true;

  // The step about to be taken refreshes a simulated body's bounds (and its
  // followers') from this pose and the predicted one: refreshing them here
  // too would only make bounds that the step's own contain.
  if (boundsFollow_ && !b.kinematic) return;
  if (!b.apart) world_->refreshBounds(b.rigid.get());  // one kept apart has no bounds
  placeFollowers(b);
  for (ColliderRec* c : b.colliders)
    if (c->trigger && c->inWorld) world_->refreshBounds(c->object.get());
}

void PhysicsCore::refreshCollider(ColliderRec& c) {
  c.poseDirty = false;
  if (BodyRec* b = c.owner) {
    if (b->dirty) return;
    if (shapeOutdated(c)) {
      markDirty(*b);
      return;
    }
    b->stillSteps = 0;
    if (b->carried == &c) return;  // it is the body's own shape, at the body's pose
    // Nothing between the collider and its body was written: the body alone
    // moved, and the collider keeps its place on it.
    const uint64_t stamp = chainStampBelow(*c.transform, b->transform);
    if (stamp == c.localStamp) return;
    c.localStamp = stamp;
    btTransform local = colliderLocalPose(c);
    if (local == c.local) return;
    c.local = local;
    if (c.trigger) {
      if (c.object) c.object->setWorldTransform(b->rigid->getWorldTransform() * c.local);
      if (c.inWorld) world_->refreshBounds(c.object.get());
    } else if (c.childIndex >= 0) {
      b->compound->updateChildTransform(c.childIndex, c.local);
      if (b->inWorld && !b->apart) world_->refreshBounds(b->rigid.get());
    }
    return;
  }
  if (shapeOutdated(c)) {
    // A new shape means new collision algorithms: the object re-enters.
    if (c.inWorld) world_->removeCollisionObject(c.object.get());
    rebuildShape(c);
    c.object->setCollisionShape(c.shape.get());
    c.object->setWorldTransform(colliderWorldPose(c));
    world_->addCollisionObject(c.object.get(), kGroup, kMask);
    c.inWorld = true;
    return;
  }
  c.object->setWorldTransform(colliderWorldPose(c));
  if (c.inWorld) world_->refreshBounds(c.object.get());
}

// ---------------------------------------------------------------- pairs

bool PhysicsCore::shouldPair(const ObjectInfo& a, const ObjectInfo& b) const {
  if (a.empty || b.empty) return false;
  if (a.body && a.body == b.body) return false;
  if (a.trigger || b.trigger) {
    if (!a.body && !b.body) return false;
  } else {
    bool aMoves = a.body && !a.body->kinematic;
    bool bMoves = b.body && !b.body->kinematic;
    if (!aMoves && !bMoves) return false;
  }
  // A compound's children are sorted out per child pair.
  if (!a.collider || !b.collider) return true;
  if (!ignores_.empty() && ignored(a.collider->serial, b.collider->serial)) return false;
  return !layersApart(*a.collider, *b.collider);
}

bool PhysicsCore::layersApart(const ColliderRec& a, const ColliderRec& b) const {
  if (!layersFiltered_) return false;
  int la = a.collider->object().layer(), lb = b.collider->object().layer();
  return !((layerPairs_[static_cast<size_t>(la)] >> lb) & 1u);
}

bool PhysicsCore::layersIgnored(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !((layerPairs_[static_cast<size_t>(a)] >> b) & 1u);
}

void PhysicsCore::ignoreLayers(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31 || layersIgnored(a, b) == ignore) return;
  for (auto [row, bit] : {std::pair{a, b}, std::pair{b, a}}) {
    uint32_t& entry = layerPairs_[static_cast<size_t>(row)];
    entry = ignore ? entry & ~(1u << bit) : entry | (1u << bit);
  }
  layersFiltered_ =
      std::any_of(layerPairs_.begin(), layerPairs_.end(), [](uint32_t e) { return e != ~0u; });
  sync();
  // Pairs are decided when they form: colliders on either layer meet anew.
  for (auto& rec : colliders_) {
    int layer = rec->collider->object().layer();
    if (layer == a || layer == b) refreshPairs(*rec);
  }
}

bool PhysicsCore::ignored(uint64_t a, uint64_t b) const { return ignores_.count(keyOf(a, b)) > 0; }

void PhysicsCore::ignore(const Collider& a, const Collider& b, bool ignore) {
  PairKey key = keyOf(a.serial(), b.serial());
  bool changed = ignore ? ignores_.insert(key).second : ignores_.erase(key) > 0;
  if (!changed) return;
  sync();
  for (ColliderRec* c : {a.rec_, b.rec_})
    if (c) refreshPairs(*c);
}

void PhysicsCore::refreshPairs(ColliderRec& c) {
  if (!c.attached) return;
  if (c.owner) {
    markDirty(*c.owner);
  } else if (c.inWorld) {
    world_->removeCollisionObject(c.object.get());
    world_->addCollisionObject(c.object.get(), kGroup, kMask);
  }
}

void PhysicsCore::setGravity(Vector3 gravity) {
  gravity_ = gravity;
  world_->setGravity(toBt(gravity));
  for (auto& b : bodies_) updateMassProps(*b);
}

// ---------------------------------------------------------------- stepping

void PhysicsCore::simulateOnly(float dt) {
  if (!(dt > 0)) return;
  auto pre = [this](int) {
    for (auto& b : bodies_)
      if (b->inWorld) skipGyroscopicIfStill(*b->rigid);
  };
  world_->stepFixed(dt, substepsFor(dt), pre, [](int) {});
}

void PhysicsCore::step(float dt) {
  if (!(dt > 0)) return;
  boundsFollow_ = true;
  sync();
  boundsFollow_ = false;
  accumIndex_.clear();
  accumCount_ = 0;
  int substeps = substepsFor(dt);
  // One walk readies the bodies and asks each whether the step needs its
  // substeps, while its record and Bullet's body are at hand.
  bool fast = substeps <= 1;
  falling_.clear();
  world_->beginList();
  swept_.clear();
  sweeping_.clear();
  for (auto& rec : bodies_) {
    BodyRec& b = *rec;
    if (!fast) fast = needsSubsteps(b, dt);
    b.kinematicMoved = false;
    b.touched = false;
    b.partnerCount = 0;
    if (!b.inWorld) {
      b.swept = b.resting = false;
      continue;
    }
    if (b.kinematic) {
      // It stands where it was put through the step: its pose is its start.
      b.swept = b.resting = false;
      if (!b.apart) world_->listKinematic(b.rigid.get());
      continue;
    }
    if (b.falls) falling_.push_back(&b);
    b.swept = sweepsWhole(b, dt);
    b.resting = !b.swept && b.stillSteps > 0 && atRest(*b.rigid);
    // A resting body stays where it is unless the step wakes it, which takes
    // its start then; until then its pose is its start.
    if (!b.resting) b.stepStart = b.rigid->getWorldTransform();
    if (b.swept) swept_.push_back(&b);
    if (b.triggered) sweeping_.push_back(&b);
    if (!b.apart && !b.resting) world_->listMoving(b.rigid.get());
  }
  movedKinematic_ = false;
  const bool whole = !fast;
  if (!whole) falling_.clear();
  if (whole) {
    substeps = 1;
    offsetFall(dt, -1);
  }
  world_->stepFixed(
      dt, substeps, [this](int) { preSubstep(); }, [this](int i) { collectContacts(i); });
  if (whole) offsetFall(dt, 1);
  sweepTriggers(substeps - 1);
  writeBack();
  buildEvents();
  // Callbacks may take colliders out of the world: they see a copy.
  std::swap(dispatching_, events_);
  events_.clear();
  dispatch(dispatching_);
}

// Substeps are for what moves fast or rests on something: a body crossing a
// good part of its own size in one step (a shot), spinning, pressed by
// gravity against a contact of the last step, or a kinematic body moved as
// far or turned as much this step. A world of slow, floating or freely
// falling bodies (ships at sea, a convoy led along its way, spent cases in
// the air) is stepped whole: the same forces and drag, integrated once
// instead of three times; a falling body is integrated at the step's mean
// velocity, which keeps its path on the true parabola.
bool PhysicsCore::needsSubsteps(const BodyRec& b, float dt) const {
  if (!b.inWorld) return false;
  if (b.kinematic) return movedKinematic_ && b.kinematicMoved && !slowlyMoved(b);
  // A lone trigger sphere (a shot) is swept along its way instead.
  if (b.shot) return false;
  const btRigidBody& r = *b.rigid;
  // Still and not pulled: it crosses nothing, turns not, presses on nothing.
  if (isZero(r.getLinearVelocity()) && isZero(r.getAngularVelocity()) && isZero(r.getGravity()))
    return false;
  // Trigger spheres are swept; any other trigger that follows the body is
  // measured by its own size.
  if (b.hasTriggers) {
    const btVector3 travel = r.getLinearVelocity().absolute() * dt;
    for (const ColliderRec* c : b.colliders) {
      if (!c->trigger || !c->inWorld || !c->object) continue;
      if (c->shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) continue;
      const btBroadphaseProxy* proxy = c->object->getBroadphaseHandle();
      if (!proxy) continue;
      const btVector3 extent = proxy->m_aabbMax - proxy->m_aabbMin;
      for (int axis = 0; axis < 3; ++axis)
        if (travel[axis] > kSlowTravel * extent[axis]) return true;
    }
  }
  // A body without solid parts of its own meets nothing: one step moves it
  // as well (its followers are judged above).
  if (b.info.empty) return false;
  if (b.touched && !(r.getGravity() * r.getLinearFactor()).isZero()) return true;
  if (r.getAngularVelocity().length2() * dt * dt > kSlowTurn * kSlowTurn) return true;
  const btBroadphaseProxy* proxy = r.getBroadphaseHandle();
  if (!proxy) return false;
  // Along each axis: a flat hull gliding along the sea is slow.
  const btVector3 extent = proxy->m_aabbMax - proxy->m_aabbMin;
  const btVector3 travel = r.getLinearVelocity().absolute() * dt;
  for (int axis = 0; axis < 3; ++axis)
    if (travel[axis] > kSlowTravel * extent[axis]) return true;
  return false;
}

// A kinematic body stands through every substep where it was put, so the
// substeps serve only the bodies it meets: a slow move (by the rule for
// other bodies, its whole way since the last step) needs none. One that
// carries triggers of its own keeps them.
bool PhysicsCore::slowlyMoved(const BodyRec& b) const {
  if (b.hasTriggers) return false;
  if (b.info.empty) return true;  // meets nothing
  const btRigidBody& r = *b.rigid;
  const btBroadphaseProxy* proxy = r.getBroadphaseHandle();
  if (!proxy) return false;
  const btTransform& from = r.getInterpolationWorldTransform();
  const btTransform& to = r.getWorldTransform();
  const btVector3 extent = proxy->m_aabbMax - proxy->m_aabbMin;
  const btVector3 travel = (to.getOrigin() - from.getOrigin()).absolute();
  for (int axis = 0; axis < 3; ++axis)
    if (!(travel[axis] <= kSlowTravel * extent[axis])) return false;
  btVector3 axis;
  btScalar angle = 0;
  btTransformUtil::calculateDiffAxisAngle(from, to, axis, angle);
  return angle <= kSlowTurn;
}

// A trigger sphere of a body that crossed a good part of its own size in the
// step is swept along its way from where the step began, so that a shot in a
// whole step, or one faster than its substeps, meets what it passed through:
// what it touched on the way joins the step's overlaps. The other side is
// taken where the step left it, the shot's way shifted by that side's own
// travel.
void PhysicsCore::sweepTriggers(int substep) {
  for (BodyRec* b : swept_) coverWay(*b);
  if (!swept_.empty()) gatherPartners();  // the pairs are listed for swept shots alone
  for (BodyRec* body : sweeping_) {
    BodyRec& b = *body;
    if (b.resting) continue;
    const btTransform& end = b.rigid->getWorldTransform();
    if (b.carried) {
      sweepTrigger(*b.carried, *b.rigid, b.stepStart, end, substep, b.swept);
      continue;
    }
    for (ColliderRec* c : b.colliders)
      if (c->trigger && c->object && c->inWorld)
        sweepTrigger(*c, *c->object, b.stepStart * c->local, end * c->local, substep, false);
  }
}

// A swept shot's broadphase bounds cover its way through the step and as
// far again ahead (its own, padded as Bullet pads bounds), not only where
// it stands: the tree's margins, which Bullet widens by the bounds' own
// length, then hold it for some steps instead of one. Whatever meets the
// bounds is measured exactly, so bigger bounds change no answer.
void PhysicsCore::coverWay(BodyRec& b) {
  btRigidBody& r = *b.rigid;
  btBroadphaseProxy* proxy = r.getBroadphaseHandle();
  if (!proxy) return;
  const btScalar reach = r.getCollisionShape()->getMargin() + gContactBreakingThreshold;
  const btVector3 from = b.stepStart.getOrigin();
  const btVector3 to = r.getWorldTransform().getOrigin();
  auto* dbvt = static_cast<btDbvtProxy*>(proxy);
  if (dbvt->stage != btDbvtBroadphase::STAGECOUNT) {
    // Bounds set a step or so ago that still hold this step's way stay.
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    const btVector3& min = proxy->m_aabbMin;
    const btVector3& max = proxy->m_aabbMax;
    if (min.x() <= lo.x() - reach && min.y() <= lo.y() - reach && min.z() <= lo.z() - reach &&
        max.x() >= hi.x() + reach && max.y() >= hi.y() + reach && max.z() >= hi.z() + reach) {
      keepMoving(*broadphase_, *dbvt);
      return;
    }
  }
  const btVector3 ahead = from + (to - from) * kWayAhead;
  btVector3 lo = from, hi = from;
  lo.setMin(ahead);
  hi.setMax(ahead);
  lo -= btVector3(reach, reach, reach);
  hi += btVector3(reach, reach, reach);
  if (!((hi - lo).length2() < btScalar(1e12))) {
    world_->updateSingleAabb(&r);  // as Bullet treats a body gone astray
    return;
  }
  broadphase_->setAabb(proxy, lo, hi, dispatcher_.get());
}

// Whether the body is a shot (its only collider a trigger sphere on its own
// object, centred) that its speed will carry more than a tenth of its
// diameter this step: Bullet leaves its pairs to the sweep.
bool PhysicsCore::sweepsWhole(const BodyRec& b, float dt) const {
  if (!b.shot) return false;
  const btScalar slow = kSlowTravel * 2 * b.shotRadius;
  return b.rigid->getLinearVelocity().length2() * dt * dt > slow * slow;
}

void PhysicsCore::sweepTrigger(ColliderRec& shot, const btCollisionObject& object,
                               const btTransform& from, const btTransform& to, int substep,
                               bool always) {
  const btCollisionShape* shape = object.getCollisionShape();
  if (!shape || shape->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return;
  const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
  const btVector3 a = from.getOrigin(), b = to.getOrigin();
  // A slow one is seen well enough where each substep finds it.
  const btScalar slow = kSlowTravel * 2 * r;
  if (!always && (b - a).length2() <= slow * slow) return;
  ObjectInfo* self = infoOf(&object);
  if (!self) return;

  struct Candidates : btBroadphaseAabbCallback {
    PhysicsCore* core;
    ColliderRec* shot;
    const btCollisionObject* object;
    const ObjectInfo* self;
    btVector3 a, b;
    btScalar r;
    int substep;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      ObjectInfo* info = infoOf(other);
      if (other == object || !info || !core->shouldPair(*self, *info)) return true;
      const btCollisionShape* shape = other->getCollisionShape();
      if (!shape) return true;
      btVector3 start = a;
      // One at rest or kinematic stood where it began through the step.
      if (const BodyRec* body = info->body; body && !body->resting && !body->kinematic)
        start += body->rigid->getWorldTransform().getOrigin() - body->stepStart.getOrigin();
      const btTransform& pose = other->getWorldTransform();
      if (!shape->isCompound()) {
        if (info->collider && info->collider != shot &&
            sweptSphereTouches(*shape, pose, start, b, r) > 0)
          core->accumFor(shot, info->collider, true, substep);
        return true;
      }
      auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        auto* rec = static_cast<ColliderRec*>(child->getUserPointer());
        if (!rec || rec == shot || !childPairAllowed(shot->shape.get(), child)) continue;
        if (sweptSphereTouches(*child, pose * compound->getChildTransform(i), start, b, r) > 0)
          core->accumFor(shot, rec, true, substep);
      }
      return true;
    }
  } cb;
  cb.core = this;
  cb.shot = &shot;
  cb.object = &object;
  cb.self = self;
  cb.a = a;
  cb.b = b;
  cb.r = r;
  cb.substep = substep;
  btVector3 lo = a, hi = a;
  lo.setMin(b);
  hi.setMax(b);
  const btVector3 reach(r, r, r);
  lo -= reach;
  hi += reach;
  // A swept shot whose own bounds hold its way has, among its broadphase
  // pairs, every object whose bounds meet the way: those are the ones a
  // search of the tree would find, without the search.
  const BodyRec* body = self->body;
  const btBroadphaseProxy* own = object.getBroadphaseHandle();
  if (body && body->swept && body->partnerCount >= 0 && own && own->m_aabbMin.x() <= lo.x() &&
      own->m_aabbMin.y() <= lo.y() && own->m_aabbMin.z() <= lo.z() &&
      own->m_aabbMax.x() >= hi.x() && own->m_aabbMax.y() >= hi.y() &&
      own->m_aabbMax.z() >= hi.z()) {
    const btDbvtVolume way = btDbvtVolume::FromMM(lo, hi);
    const auto from = partners_.begin() + body->partnerFrom;
    for (auto it = from; it != from + body->partnerCount; ++it)
      if (Intersect(static_cast<const btDbvtProxy*>(*it)->leaf->volume, way)) cb.process(*it);
    return;
  }
  broadphase_->aabbTest(lo, hi, cb);
}

// Lists each swept shot's broadphase partners, by pair order. The pairs are
// walked once; the few that hold a swept shot are kept and laid out per shot.
void PhysicsCore::gatherPartners() {
  partners_.clear();
  shotPairs_.clear();
  btBroadphasePairArray& pairs = broadphase_->getOverlappingPairCache()->getOverlappingPairArray();
  auto sweptOf = [](const btBroadphaseProxy* proxy) -> BodyRec* {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    ObjectInfo* info = infoOf(o);
    if (!info || !info->body || !info->body->swept || o != info->body->rigid.get()) return nullptr;
    return info->body;
  };
  for (int i = 0; i < pairs.size(); ++i) {
    const btBroadphasePair& pair = pairs[i];
    for (int side = 0; side < 2; ++side) {
      BodyRec* b = sweptOf(side == 0 ? pair.m_pProxy0 : pair.m_pProxy1);
      if (!b) continue;
      ++b->partnerCount;
      shotPairs_.push_back({b, side == 0 ? pair.m_pProxy1 : pair.m_pProxy0});
    }
  }
  size_t at = 0;
  for (BodyRec* shot : swept_) {
    BodyRec& b = *shot;
    b.partnerFrom = at;
    b.partnerFill = 0;
    at += static_cast<size_t>(b.partnerCount);
  }
  partners_.resize(at);
  for (const ShotPair& p : shotPairs_)
    partners_[p.shot->partnerFrom + p.shot->partnerFill++] = p.partner;
}

// Half a step's gravity taken off the velocity before a whole step and given
// back after it: the step then moves a falling body by v t + g t^2 / 2.
void PhysicsCore::offsetFall(float dt, btScalar sign) {
  for (BodyRec* b : falling_) {
    btRigidBody& r = *b->rigid;
    const btVector3 g = r.getGravity() * r.getLinearFactor();
    r.setLinearVelocity(r.getLinearVelocity() + g * (sign * 0.5f * dt));
  }
}

void PhysicsCore::preSubstep() {
  for (auto& rec : bodies_) {
    BodyRec& b = *rec;
    if (!b.inWorld) continue;
    btRigidBody& r = *b.rigid;
    if (b.resting) {
      skipGyroscopicIfStill(r);
      b.substepVelocity = r.getLinearVelocity();
      continue;
    }
    if (b.frozen && !b.kinematic) {
      // Bullet applies its factors to forces and impulses, not to every path
      // into the velocity (gyroscopic terms, rotated inertia): enforce them.
      r.setLinearVelocity(r.getLinearVelocity() * r.getLinearFactor());
      r.setAngularVelocity(r.getAngularVelocity() * r.getAngularFactor());
    }
    skipGyroscopicIfStill(r);
    b.substepVelocity = r.getLinearVelocity();
    placeFollowers(b);
  }
}

void PhysicsCore::collectContacts(int substep) {
  int count = dispatcher_->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    ObjectInfo* i0 = infoOf(m->getBody0());
    ObjectInfo* i1 = infoOf(m->getBody1());
    if (!i0 || !i1) continue;
    bool trigger = i0->trigger || i1->trigger;
    float limit = trigger ? kTriggerOffset : kContactOffset;
    ColliderRec *lastA = nullptr, *lastB = nullptr;
    Accum* last = nullptr;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > limit) continue;
      ColliderRec* a = i0->collider ? i0->collider : childOf(m->getBody0(), p.m_index0);
      ColliderRec* b = i1->collider ? i1->collider : childOf(m->getBody1(), p.m_index1);
      if (!a || !b || a == b) continue;
      if (a != lastA || b != lastB) {
        last = &accumFor(a, b, trigger, substep);
        lastA = a;
        lastB = b;
      }
      if (trigger) continue;
      if (a->owner) a->owner->touched = true;
      if (b->owner) b->owner->touched = true;
      // Bullet's normal points from body 1 toward body 0.
      Vector3 normal = fromBt(p.m_normalWorldOnB);
      if (last->lo != a) normal = -normal;
      Vector3 point = fromBt((p.m_positionWorldOnA + p.m_positionWorldOnB) * 0.5f);
      last->contacts.push_back({point, normal, p.getDistance()});
    }
  }
}

PhysicsCore::Accum& PhysicsCore::accumFor(ColliderRec* a, ColliderRec* b, bool trigger,
                                          int substep) {
  PairKey key = keyOf(a->serial, b->serial);
  auto [index, fresh] = accumIndex_.tryEmplace(key, accumCount_);
  if (fresh) {
    if (accumCount_ == accum_.size()) accum_.emplace_back();
    Accum& acc = accum_[accumCount_++];
    acc.key = key;
    acc.lo = a->serial < b->serial ? a : b;
    acc.hi = acc.lo == a ? b : a;
    acc.trigger = trigger;
    acc.substep = substep;
    auto velocity = [](const ColliderRec* c) {
      return c->owner ? fromBt(c->owner->substepVelocity) : Vector3{};
    };
    acc.relativeVelocityLo = velocity(acc.hi) - velocity(acc.lo);
    acc.contacts.clear();
    return acc;
  }
  Accum& acc = accum_[index];
  if (acc.substep != substep) {
    acc.substep = substep;
    acc.contacts.clear();
  }
  return acc;
}

void PhysicsCore::writeBack() {
  for (auto& rec : bodies_) {
    BodyRec& b = *rec;
    b.swept = false;  // its sweep is done: simulateOnly pairs it as Bullet would
    const bool resting = b.resting;
    b.resting = false;
    if (!b.inWorld) continue;
    // Passed by the whole step: where it stood, still, at rest.
    if (resting) {
      b.stillSteps = 1;
      continue;
    }
    placeFollowers(b);
    if (b.kinematic) continue;
    const btTransform& pose = b.rigid->getWorldTransform();
    // Bullet's comparison, the origin first: a moving body differs there.
    if (pose.getOrigin() == b.stepStart.getOrigin() &&
        pose.getBasis() == b.stepStart.getBasis()) {  // still: its transform already says so
      const btRigidBody& r = *b.rigid;
      b.stillSteps = isZero(r.getLinearVelocity()) && isZero(r.getAngularVelocity()) ? 1 : 0;
      continue;
    }
    b.stillSteps = 0;
    Transform& t = *b.transform;
    // A body that did not turn since its rotation was last written from this
    // very basis would be given the same rotation again.
    const btMatrix3x3& basis = pose.getBasis();
    const Vector3 position = fromBt(pose.getOrigin());
    if (b.basisWritten && sameVector(basis[0], b.writtenBasis[0]) &&
        sameVector(basis[1], b.writtenBasis[1]) && sameVector(basis[2], b.writtenBasis[2])) {
      t.setPosition(position);
    } else {
      t.setPositionAndRotation(position, fromBt(pose.getRotation()));
      b.writtenBasis = basis;
      b.basisWritten = true;
      b.syncedRotation = t.rotation();
    }
    // A root transform reads back the position it was given; one with a
    // parent is read back through the parent's pose.
    b.syncedPosition = t.parent() ? t.position() : position;
    b.stamp = bodyStamp(t);
    for (ColliderRec* c : b.colliders)
      watch_[c->slot].stamp =
          c->transform == &t && t.parent() ? b.stamp : chainStamp(*c->transform);
  }
}

void PhysicsCore::buildEvents() {
  std::vector<PairState>& current = current_;
  current.clear();
  std::vector<size_t>& order = order_;
  order.resize(accumCount_);
  for (size_t i = 0; i < accumCount_; ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t x, size_t y) { return accum_[x].key < accum_[y].key; });
  for (size_t i : order) {
    const Accum& a = accum_[i];
    PairState s;
    s.key = a.key;
    s.trigger = a.trigger;
    s.lo = a.lo->collider;
    s.hi = a.hi->collider;
    s.loBody = a.lo->owner ? a.lo->owner->body : nullptr;
    s.hiBody = a.hi->owner ? a.hi->owner->body : nullptr;
    s.relativeVelocityLo = a.relativeVelocityLo;
    current.push_back(std::move(s));
  }

  auto make = [](ContactMoment moment, const PairState& s) {
    Event e;
    e.moment = moment;
    e.trigger = s.trigger;
    e.lo = s.lo;
    e.hi = s.hi;
    e.loBody = s.loBody;
    e.hiBody = s.hiBody;
    e.relativeVelocityLo = s.relativeVelocityLo;
    return e;
  };
  std::vector<Event>& ends = ends_;
  std::vector<Event>& begins = begins_;
  std::vector<Event>& continues = continues_;
  ends.clear();
  begins.clear();
  continues.clear();
  eventContacts_.clear();
  auto withContacts = [&](Event e, const PairKey& key) {
    const Accum& a = accum_[accumIndex_.at(key)];
    e.contactFrom = static_cast<uint32_t>(eventContacts_.size());
    e.contactCount = static_cast<uint32_t>(a.contacts.size());
    eventContacts_.insert(eventContacts_.end(), a.contacts.begin(), a.contacts.end());
    return e;
  };
  size_t i = 0, j = 0;
  while (i < previous_.size() || j < current.size()) {
    if (j == current.size() || (i < previous_.size() && previous_[i].key < current[j].key)) {
      ends.push_back(make(ContactMoment::End, previous_[i++]));
    } else if (i == previous_.size() || current[j].key < previous_[i].key) {
      begins.push_back(withContacts(make(ContactMoment::Begin, current[j]), current[j].key));
      ++j;
    } else {
      if (previous_[i].trigger != current[j].trigger) {
        ends.push_back(make(ContactMoment::End, previous_[i]));
        begins.push_back(withContacts(make(ContactMoment::Begin, current[j]), current[j].key));
      } else {
        continues.push_back(
            withContacts(make(ContactMoment::Continue, current[j]), current[j].key));
      }
      ++i;
      ++j;
    }
  }
  std::swap(previous_, current);

  events_.clear();
  for (auto* list : {&pendingEnds_, &ends, &begins, &continues})
    for (Event& e : *list) events_.push_back(std::move(e));
  pendingEnds_.clear();
}

void PhysicsCore::dispatch(std::vector<Event>& events) {
  for (Event& e : events) {
    for (int side = 0; side < 2; ++side) {
      if (e.onlySide >= 0 && e.onlySide != side) continue;
      Collider* self = side == 0 ? e.lo.get() : e.hi.get();
      Collider* other = side == 0 ? e.hi.get() : e.lo.get();
      // The other collider need only exist: it may have left during this dispatch.
      if (!self || !other || self->isDestroyed() || self->object().isDestroyed() ||
          !self->isActiveAndEnabled())
        continue;
      SceneObject& object = self->object();
      Rigidbody* body = side == 0 ? e.loBody.get() : e.hiBody.get();
      SceneObject* bodyObject = body && &body->object() != &object ? &body->object() : nullptr;
      if (e.trigger) {
        ContactDispatch::trigger(object, e.moment, *other);
        if (bodyObject) ContactDispatch::trigger(*bodyObject, e.moment, *other);
        continue;
      }
      Collision& collision = collision_;
      collision.collider = other;
      collision.object = &other->object();
      collision.rigidbody = side == 0 ? e.hiBody.get() : e.loBody.get();
      collision.relativeVelocity = side == 0 ? e.relativeVelocityLo : -e.relativeVelocityLo;
      auto from = eventContacts_.begin() + e.contactFrom;
      collision.contacts.assign(from, from + e.contactCount);
      if (side == 1)
        for (ContactPoint& p : collision.contacts) p.normal = -p.normal;
      ContactDispatch::collision(object, e.moment, collision);
      if (bodyObject) ContactDispatch::collision(*bodyObject, e.moment, collision);
    }
  }
}

// ---------------------------------------------------------------- queries

std::vector<Collider*> PhysicsCore::overlapSphere(Vector3 center, float radius, uint32_t mask,
                                                  QueryTriggers triggers) {
  std::vector<Collider*> out;
  overlapSphere(center, radius, out, mask, triggers);
  return out;
}

// Answered from the broadphase and the exact distance to each shape we make
// rather than through Bullet's contactTest, which builds (and frees) pair
// algorithms and manifolds for every object it meets.
void PhysicsCore::overlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                                uint32_t mask, QueryTriggers triggers) {
  out.clear();
  if (!(radius >= 0)) return;
  sync();
  const btScalar r = std::max(radius, 1e-4f);
  const btVector3 c = toBt(center);

  struct Candidates : btBroadphaseAabbCallback {
    PhysicsCore* core;
    btVector3 c;
    btScalar r;
    uint32_t mask;
    QueryTriggers triggers;
    std::vector<ColliderRec*>* found;
    void add(ColliderRec* rec) {
      if (rec && accepts(*rec, mask, triggers)) found->push_back(rec);
    }
    bool process(const btBroadphaseProxy* proxy) override {
      if (!proxyMayMatch(proxy, mask, triggers)) return true;
      auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      const btCollisionShape* shape = object->getCollisionShape();
      const btTransform& pose = object->getWorldTransform();
      if (!shape) return true;
      if (!shape->isCompound()) {
        int touches = sphereTouches(*shape, pose, c, r);
        if (touches < 0) touches = core->slowSphereTest(*object, c, r);
        if (touches) add(colliderOf(object, -1));
        return true;
      }
      auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        int touches = sphereTouches(*child, pose * compound->getChildTransform(i), c, r);
        if (touches < 0) touches = core->slowSphereTest(*object, c, r);
        if (touches) add(static_cast<ColliderRec*>(child->getUserPointer()));
      }
      return true;
    }
  } cb;
  cb.core = this;
  cb.c = c;
  cb.r = r;
  cb.mask = mask;
  cb.triggers = triggers;
  found_.clear();
  cb.found = &found_;
  const btVector3 reach(r, r, r);
  broadphase_->aabbTest(c - reach, c + reach, cb);
  std::sort(found_.begin(), found_.end(),
            [](const ColliderRec* a, const ColliderRec* b) { return a->serial < b->serial; });
  found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
  for (ColliderRec* rec : found_) out.push_back(rec->collider);
}

// Any shape the fast test does not know, through Bullet.
int PhysicsCore::slowSphereTest(const btCollisionObject& object, const btVector3& c, btScalar r) {
  btSphereShape sphere(r);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
  struct Callback : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      if (cp.getDistance() <= 0) hit = true;
      return 0;
    }
  } cb;
  world_->contactPairTest(&probe, const_cast<btCollisionObject*>(&object), cb);
  return cb.hit ? 1 : 0;
}

namespace {

// Shortens a query to where it leaves the world's bounds, so that the hit
// fraction keeps its precision on a long query.
float clipToBounds(btBroadphaseInterface& broadphase, Vector3 origin, Vector3 dir, float length,
                   float grow) {
  btVector3 lo, hi;
  broadphase.getBroadphaseAabb(lo, hi);
  if (lo.x() > hi.x()) return length;
  float exit = length;
  for (int a = 0; a < 3; ++a) {
    float d = dir[a];
    if (std::fabs(d) < 1e-12f) continue;
    float bound = d > 0 ? hi[a] + grow + 1 : lo[a] - grow - 1;
    float t = (bound - origin[a]) / d;
    if (t < 0) return length;  // starts beyond the bounds, heading out: leave as is
    exit = std::min(exit, t);
  }
  return std::max(exit, 0.0f);
}

RaycastHit makeHit(ColliderRec& c, Vector3 point, Vector3 normal, float distance) {
  RaycastHit hit;
  hit.point = point;
  hit.normal = normal.normalized();
  hit.distance = distance;
  hit.collider = c.collider;
  hit.rigidbody = c.owner ? c.owner->body : nullptr;
  return hit;
}

}  // namespace

std::optional<RaycastHit> PhysicsCore::raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                               uint32_t mask, QueryTriggers triggers) {
  Vector3 dir = direction.normalized();
  if (dir == Vector3::zero() || !(maxDistance > 0)) return std::nullopt;
  sync();
  float length =
      clipToBounds(*broadphase_, origin, dir, std::min(maxDistance, kMaxQueryDistance), 0);
  if (length <= 0) return std::nullopt;
  btVector3 from = toBt(origin), to = toBt(origin + dir * length);

  struct Callback : btCollisionWorld::RayResultCallback {
    uint32_t mask;
    QueryTriggers triggers;
    ColliderRec* hit = nullptr;
    btVector3 normal;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxyMayMatch(proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRec* c = colliderOf(r.m_collisionObject, index);
      if (!c || !accepts(*c, mask, triggers) || r.m_hitFraction >= m_closestHitFraction)
        return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      hit = c;
      normal = normalInWorld
                   ? r.m_hitNormalLocal
                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return m_closestHitFraction;
    }
  } cb;
  cb.mask = mask;
  cb.triggers = triggers;
  world_->rayTest(from, to, cb);
  if (!cb.hit) return std::nullopt;
  float distance = cb.m_closestHitFraction * length;
  return makeHit(*cb.hit, origin + dir * distance, fromBt(cb.normal), distance);
}

std::optional<RaycastHit> PhysicsCore::sphereCast(Vector3 origin, float radius, Vector3 direction,
                                                  float maxDistance, uint32_t mask,
                                                  QueryTriggers triggers) {
  Vector3 dir = direction.normalized();
  if (dir == Vector3::zero() || !(maxDistance > 0) || !(radius > 0)) return std::nullopt;
  sync();
  float length =
      clipToBounds(*broadphase_, origin, dir, std::min(maxDistance, kMaxQueryDistance), radius);
  if (length <= 0) return std::nullopt;
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), toBt(origin));
  btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * length));

  struct Callback : btCollisionWorld::ConvexResultCallback {
    uint32_t mask;
    QueryTriggers triggers;
    ColliderRec* hit = nullptr;
    btVector3 point, normal;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxyMayMatch(proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRec* c = colliderOf(r.m_hitCollisionObject, index);
      if (!c || !accepts(*c, mask, triggers) || r.m_hitFraction >= m_closestHitFraction)
        return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      hit = c;
      point = r.m_hitPointLocal;  // Bullet reports it in world space
      normal = normalInWorld
                   ? r.m_hitNormalLocal
                   : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return m_closestHitFraction;
    }
  } cb;
  cb.mask = mask;
  cb.triggers = triggers;
  world_->convexSweepTest(&sphere, from, to, cb);
  if (!cb.hit) return std::nullopt;
  return makeHit(*cb.hit, fromBt(cb.point), fromBt(cb.normal), cb.m_closestHitFraction * length);
}

}  // namespace engine::detail
