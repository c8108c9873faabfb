/*
 * Moves projectiles, deals their damage and plays out the effects they leave. The movers write a
 * velocity to the rigid body in the physics step and watch the lifetime in the frame moment;
 * contacts, timers and a missile's warhead all end in Damage::Active, which deals blast damage and
 * gives the object up through combat::disappear. Ray and chain shots do everything in one fire
 * call, on the first frame and again after a later enable. Pooled objects are enabled again, not
 * made anew, so onEnable has to restore whatever the last flight changed.
 */
#include "combat/projectiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "combat/tag_index.h"
#include "engine/audio/audio_source.h"
#include "engine/core/contact.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "framework/tools/random.h"

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

namespace {

// Seconds an impact effect of a hit lasts.
constexpr float kImpactEffectSeconds = 3;
// A missile with a warhead sets itself off this long before its life ends.
constexpr float kMissileSetOffLead = 0.5f;

double gameTime(const engine::Component& c) { return c.engine().time().time(); }

// Without a pool component, or without a manager in the scene, this reads as not waiting.
bool waitingInPool(const engine::Ref<ObjectPool>& pool) {
  return combat::waitingInPool(pool.get());
}

void playOneOf(const std::vector<engine::AudioClipPtr>& clips, Vector3 position) {
  if (clips.empty()) return;
  // The index is used unchecked, so this relies on the integer range leaving out its upper bound:
  // with 3 clips, 3 would be past the end.
  const auto index = Orvik::Random::range(0, static_cast<int32_t>(clips.size()));
  if (clips[static_cast<size_t>(index)])
    engine::AudioSource::playClipAtPoint(clips[static_cast<size_t>(index)], position);
}

// Takes three draws. ExplosionObject calls it for pieces it leaves out as well, so the number of
// draws has to stay the same on both paths.
Quaternion randomRotation() {
  return Quaternion::euler(Orvik::Random::range(0.0f, 360.0f), Orvik::Random::range(0.0f, 360.0f),
                           Orvik::Random::range(0.0f, 360.0f));
}

}  // namespace

namespace combat {

bool hasTag(const std::vector<std::string>& tags, std::string_view tag) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace combat

// ---------------------------------------------------------------- DamageBase

bool DamageBase::DoDamageCheck(const SceneObject& gob) const {
  // Only IgnoreTag decides here; TargetTag is not consulted.
  return !combat::hasTag(IgnoreTag, gob.tag());
}

void DamageBase::IgnoreSelf(SceneObject* owner) {
  if (!owner) return;
  auto* mine = object().getComponent<engine::Collider>();
  auto* theirs = owner->getComponent<engine::Collider>();
  // Nothing is paired unless both objects carry a collider themselves; colliders on the owner's
  // children do not stand in for one.
  if (!mine || !theirs) return;
  engine::Physics::ignoreCollision(mine, theirs);
  // Starts from the top of the owner's hierarchy, so that a shot fired by a part, such as a
  // turret, also passes through the body that carries it.
  SceneObject& root = owner->transform().root().object();
  for (engine::Collider* c : root.getComponentsInChildren<engine::Collider>(true))
    if (c != theirs) engine::Physics::ignoreCollision(mine, c);
}

// ---------------------------------------------------------------- Damage

void Damage::onCreate() { objPool = object().getComponent<ObjectPool>(); }

bool Damage::waiting() const { return waitingInPool(objPool); }

void Damage::onEnable() { timetemp = static_cast<float>(gameTime(*this)); }

void Damage::onFirstFrame() {
  if (SceneObject* owner = Owner.get())
    if (owner->getComponent<engine::Collider>()) timetemp = static_cast<float>(gameTime(*this));
}

void Damage::onFrame() {
  // Set off by contacts alone (a template's settings, kept by its copies):
  // nothing to time.
  if (HitedActive && TimeActive <= 0) {
    skipMoment(Moment::kFrame);
    return;
  }
  if (waiting()) return;
  // With timetemp 12 and TimeActive 3 it goes off in the first frame at game time 15 or later.
  if (gameTime(*this) + combat::kDueEpsilon >= timetemp + TimeActive) Active();
}

void Damage::onCollisionBegin(const engine::Collision& collision) {
  if (collision.object) contact(*collision.object);
}

void Damage::onTriggerBegin(engine::Collider& other) { contact(other.object()); }

void Damage::contact(SceneObject& other) {
  // A contact filtered out here leaves the shot live: it flies on and can still be set off by the
  // next one.
  if (waiting() || !HitedActive || !DoDamageCheck(other) || other.compareTag(object().tag()))
    return;
  // An explosive shot sends nothing here, because the blast in Active reaches the struck object
  // too and would otherwise damage it twice.
  if (!Explosive) other.sendMessage("ApplyDamage", DamageBase::Damage);
  Active();
}

void Damage::Active() {
  // The first call destroys the object or returns it to its pool, switched off; either state stops
  // a second call from dealing the damage again.
  SceneObject& self = object();
  // Set off already this frame (a contact and its timer, or two contacts).
  if (self.isDestroyed() || waiting() || !self.activeInHierarchy()) return;
  const Vector3 position = transform().position();
  if (SceneObject* effect = Effect.get(); effect && !unseenEffects_.leaveOut(*effect))
    combat::spawn(*effect, position, transform().rotation(), combat::lifeOf(kImpactEffectSeconds));
  if (Explosive) {
    for (engine::Collider* c : engine::Physics::overlapSphere(position, ExplosionRadius)) {
      // A victim's response to the message may destroy objects further along the list.
      if (!c || c->isDestroyed()) continue;
      SceneObject& victim = c->object();
      if (DoDamageCheck(victim)) victim.sendMessage("ApplyDamage", DamageBase::Damage);
    }
  }
  // Comes last, since a return to the pool puts the object back at its spawn pose and switches it
  // off.
  combat::disappear(self, objPool.get());
}

// ---------------------------------------------------------------- MoverBullet

void MoverBullet::onCreate() {
  // Keeps the launch speed before any acceleration; onEnable reads it back, so it has to be stored
  // first.
  speedTemp = Speed;
  objectPool = object().getComponent<ObjectPool>();
  body_ = object().getComponent<engine::Rigidbody>();
}

bool MoverBullet::waiting() const { return waitingInPool(objectPool); }

void MoverBullet::onEnable() {
  Speed = speedTemp;
  lifeStart_ = gameTime(*this);
  steer();
  awaitLifeEnd();
}

// Forgets the last written velocity, so the next step writes it afresh, and rejoins the physics
// step if the bullet had left it. Anything that changes the motion of a bullet in flight must call
// this, or the bullet keeps the changed course.
void MoverBullet::steer() {
  hasWritten_ = false;
  if (!leftStep_) return;
  leftStep_ = false;
  resumeMoment(Moment::kPhysicsStep);
}

void MoverBullet::onFirstFrame() {
  // The life counts anew from here. The call queued by onEnable then carries an older end time and
  // is ignored, unless both fall at the same game time.
  lifeStart_ = gameTime(*this);
  awaitLifeEnd();
}

// The queued call compares this with its own time by ==, so both sides must come from this one
// expression.
double MoverBullet::lifeEnd() const { return lifeStart_ + static_cast<double>(Lifetime); }

void MoverBullet::awaitLifeEnd() {
  // A life restarted since has another call.
  if (combat::callWhenDue(*this, lifeEnd(), [](engine::Component& c, double at) {
        auto& bullet = static_cast<MoverBullet&>(c);
        if (bullet.lifeEnd() == at) bullet.resumeMoment(Moment::kFrame);
      }))
    resumeMoment(Moment::kFrame);
}

void MoverBullet::onFrame() {
  // A life of 0 (the default) or less ends on the first frame: a bullet that
  // never went would fly on for ever and, pooled, never come back.
  if (waiting()) return;
  if (gameTime(*this) + combat::kDueEpsilon >= lifeEnd())
    combat::disappear(object(), objectPool.get());
  else
    skipMoment(Moment::kFrame);  // until the frame its life ends in
}

namespace {

// Compares bits, not values, so +0 and -0 count as different.
bool sameBits(Vector3 a, Vector3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// -0 == 0 holds, so only the sign bit tells them apart.
bool hasNegativeZero(Vector3 v) {
  return (v.x == 0 && std::signbit(v.x)) || (v.y == 0 && std::signbit(v.y)) ||
         (v.z == 0 && std::signbit(v.z));
}

// Every collider of `o` and below it, switched on or not, is a trigger.
bool onlyTriggers(const SceneObject& o) {
  for (const auto& c : o.components())
    if (const auto* collider = engine::detail::componentAs<engine::Collider>(c.get()))
      if (!c->isDestroyed() && !collider->isTrigger()) return false;
  for (const engine::Transform* child : o.transform().children())
    if (!onlyTriggers(child->object())) return false;
  // Also the answer for a tree without any collider.
  return true;
}

}  // namespace

// Three velocities must agree bit for bit: the one this step would write, the one the last step
// wrote and the one the body holds now.
bool MoverBullet::flyingStraight(const engine::Rigidbody& body, Vector3 velocity) const {
  // Written twice alike, its rotation is settled (the first step after a
  // spawn may hand the body's own reading of it back). Without gravity, a
  // spin, a push or a contact (a trigger has none) the physics leaves the
  // velocity of a body as it is, bit for bit, but for a -0, which it makes +0.
  // No drag: the velocity compared has had a step's drag already.
  if (!hasWritten_ || !sameBits(velocity, written_) || hasNegativeZero(velocity)) return false;
  if (body.useGravity() || body.isKinematic()) return false;
  if (!sameBits(body.velocity(), velocity)) return false;
  const Vector3 spin = body.angularVelocity();
  // A spin would turn the object, and with it the forward direction the velocity is built from.
  if (spin.x != 0 || spin.y != 0 || spin.z != 0) return false;
  // A solid shot would be bounced by what it meets: only triggers fly on.
  return onlyTriggers(object());
}

void MoverBullet::onPhysicsStep() {
  if (waiting()) return;
  if (engine::Rigidbody* body = body_.get()) {
    if (!RigidbodyProjectile) {
      const Vector3 velocity = transform().forward() * Speed;
      // A bullet still gaining speed has a new velocity to write each step, so it may not leave.
      if (!(Speed < SpeedMax) && flyingStraight(*body, velocity)) {
        // Every later step would write the same again: until steered.
        leftStep_ = true;
        skipMoment(Moment::kPhysicsStep);
        return;
      }
      body->setVelocity(velocity);
      written_ = velocity;
      hasWritten_ = true;
    } else {
      const Vector3 v = body->velocity();
      // Here physics owns the flight and only the nose follows it. A body at rest gives no
      // direction to look along.
      if (v.sqrMagnitude() > 0) transform().setRotation(Quaternion::lookRotation(v));
    }
  }
  // The limit is tested before adding, so the last gain can pass it: at Speed 99, SpeedMax 100,
  // SpeedMult 200 and a step of 0.02 s, Speed becomes 103 and stays there.
  if (Speed < SpeedMax) Speed += SpeedMult * engine().time().deltaTime();
}

// ---------------------------------------------------------------- MoverMissile

void MoverMissile::onCreate() {
  speedTemp = Speed;
  objectPool = object().getComponent<ObjectPool>();
  body_ = object().getComponent<engine::Rigidbody>();
}

bool MoverMissile::waiting() const { return waitingInPool(objectPool); }

void MoverMissile::onEnable() {
  // Drops the target of an earlier flight. A launcher must therefore set Target after the spawn;
  // one set before the enable is lost.
  Target = nullptr;
  Speed = speedTemp;
  timeCount = static_cast<float>(gameTime(*this));
}

void MoverMissile::onFirstFrame() { timeCount = static_cast<float>(gameTime(*this)); }

void MoverMissile::onPhysicsStep() {
  if (waiting()) return;
  if (engine::Rigidbody* body = body_.get()) {
    // Speed is in units per second, as for the bullet.
    Vector3 v = transform().forward() * Speed;
    // The noise is drawn afresh each step along the world axes. It does not build up, because the
    // velocity is rebuilt from the forward direction every time.
    v += Vector3{Orvik::Random::range(-Noise.x, Noise.x), Orvik::Random::range(-Noise.y, Noise.y),
                 Orvik::Random::range(-Noise.z, Noise.z)};
    body->setVelocity(v);
  }
  if (Speed < SpeedMax) Speed += SpeedMult * engine().time().deltaTime();
}

void MoverMissile::onFrame() {
  if (waiting()) return;
  const double now = gameTime(*this);
  // Launched at 10 with a LifeTime of 5, a missile with a warhead goes off at 14.5; one without
  // simply disappears at 15.
  if (now + combat::kDueEpsilon >= timeCount + LifeTime - kMissileSetOffLead) {
    if (auto* warhead = object().getComponent<Damage>()) {
      timeCount = static_cast<float>(now);
      warhead->Active();
      // The missile may be back in its pool by now, so the steering below must not run.
      return;
    }
  }
  if (now + combat::kDueEpsilon >= timeCount + LifeTime) {
    combat::disappear(object(), objectPool.get());
    return;
  }

  if (SceneObject* target = Target.get()) {
    const Vector3 offset = target->transform().position() - transform().position();
    const float dt = engine().time().deltaTime();
    // Turns by a share of the angle still left: Damping 3 at a frame of 0.02 s covers 6 % of it,
    // so the turn slows as the nose comes round.
    transform().setRotation(
        Quaternion::slerp(transform().rotation(), Quaternion::lookRotation(offset), dt * Damping));
    // TargetLockDirection is a cosine: 0.5 drops a target more than 60 degrees off the nose. The
    // test follows the turn, so this frame's steering counts.
    if (Vector3::dot(transform().forward(), offset.normalized()) < TargetLockDirection)
      Target = nullptr;
  }

  if (Seeker) {
    ++timetorock;
    // Counts frames, not seconds: a DurationLock of 30 searches on every 31st frame.
    if (timetorock > DurationLock) {
      timetorock = 0;
      if (!locked && !Target) search();
    }
    // A target dropped or destroyed releases the lock, so that a later search can find another.
    if (!Target) locked = false;
  }
}

// Takes the nearest candidate inside the cone. With a DistanceLock of 100 and candidates at 80
// outside the cone and 60 and 70 inside it, 80 is passed over and 60 wins in whichever order they
// come. One at exactly 100 is out of range.
void MoverMissile::search() {
  const Vector3 here = transform().position();
  const Vector3 forward = transform().forward();
  float nearest = static_cast<float>(DistanceLock);
  SceneObject* best = nullptr;
  combat::TagIndex& index = combat::tagIndex(engine());
  for (const std::string& tag : TargetTag)
    index.forEach(engine(), tag, [&](SceneObject& candidate) {
      const Vector3 offset = candidate.transform().position() - here;
      const float distance = offset.magnitude();
      if (Vector3::dot(offset.normalized(), forward) >= TargetLockDirection && distance < nearest) {
        nearest = distance;
        best = &candidate;
      }
    });
  if (best) {
    Target = best;
    locked = true;
  }
}

// ---------------------------------------------------------------- RayShoot

void RayShoot::onCreate() { objPool = object().getComponent<ObjectPool>(); }

void RayShoot::onEnable() {
  // The first fire sets actived, so the first enable leaves the shot to onFirstFrame. Later
  // enables only mark it and onFrame fires, which lets values set right after the spawn still
  // count.
  if (actived) refire_ = true;
}

void RayShoot::onFirstFrame() { fire(); }

void RayShoot::onFrame() {
  if (refire_) fire();
}

void RayShoot::fire() {
  refire_ = false;
  actived = true;
  const Vector3 origin = transform().position();
  const Vector3 forward = transform().forward();
  const float range = static_cast<float>(Range);
  SceneObject* victim = nullptr;
  // Triggers are not solid: a shot goes through other shots, sinking wrecks
  // and checkpoint markers.
  if (auto hit = engine::Physics::raycast(origin, forward, range, engine::kAllLayers,
                                          engine::QueryTriggers::Ignore)) {
    AimPoint = hit->point;
    victim = &hit->collider->object();
  } else {
    // With nothing hit, the effect and the trail end at full range.
    AimPoint = origin + forward * range;
  }
  // A pooled effect keeps its own pool lifetime (-1); only a plain copy gets the fixed seconds.
  if (SceneObject* effect = Explosion.get(); effect && !unseenEffects_.leaveOut(*effect))
    combat::spawn(*effect, AimPoint, transform().rotation(), {-1, kImpactEffectSeconds});
  if (victim && DoDamageCheck(*victim)) victim->sendMessage("ApplyDamage", DamageBase::Damage);
  if (engine::LineRenderer* line = Trail.get()) {
    line->setPositionCount(2);
    line->setPosition(0, origin);
    line->setPosition(1, AimPoint);
  }
  // A pooled shot goes back by its pool component's own timer, so this LifeTime applies only
  // without pooling.
  if (!combat::pooled(objPool.get())) engine().destroy(&object(), LifeTime);
}

// ---------------------------------------------------------------- ChainDamage

void ChainDamage::onEnable() {
  // As with the ray shot, a reused chain fires from its next frame and a new one from its first.
  if (actived) refire_ = true;
}

void ChainDamage::onFirstFrame() { fire(); }

void ChainDamage::onFrame() {
  if (refire_) fire();
}

void ChainDamage::fire() {
  refire_ = false;
  actived = true;
  SceneObject* link = ChainObject.get();
  if (!link) return;
  const Vector3 here = transform().position();
  const Vector3 forward = transform().forward();
  float nearest = static_cast<float>(Distance);
  int32_t spawned = 0;
  combat::TagIndex& index = combat::tagIndex(engine());
  for (const std::string& tag : TargetTag)
    index.forEach(engine(), tag, [&](SceneObject& candidate) {
      const Vector3 offset = candidate.transform().position() - here;
      const float distance = offset.magnitude();
      if (distance >= nearest) return;
      // The limit narrows with each candidate passed: with a Distance of 100 and candidates met at
      // 50, 30 and 40, all inside the cone, links go to 50 and 30, while 40 is no longer near
      // enough.
      nearest = distance;
      if (Vector3::dot(forward, offset.normalized()) < Direction || spawned > NumberChain) return;
      SceneObject* next = combat::spawn(*link, here, Quaternion::lookRotation(offset));
      ++spawned;
      // The link seeks the same tags as this chain. They are set after the spawn, in time for a
      // link that reads them on its first frame.
      if (auto* damage = next->getComponent<DamageBase>()) damage->TargetTag = TargetTag;
    });
}

// ---------------------------------------------------------------- effects

void Explosion::onEnable() {
  // Runs at every enable, so a pooled explosion goes off again each time; the pool sets the new
  // pose before switching the object on.
  const Vector3 centre = transform().position();
  playOneOf(Sounds, centre);
  const float radius = static_cast<float>(Radius);
  std::vector<engine::Rigidbody*> pushed;
  for (engine::Collider* c : engine::Physics::overlapSphere(centre, radius)) {
    engine::Rigidbody* body = c ? c->attachedRigidbody() : nullptr;
    // A body with several colliders turns up once for each; the list makes sure it is pushed only
    // once.
    if (!body || std::find(pushed.begin(), pushed.end(), body) != pushed.end()) continue;
    pushed.push_back(body);
    body->addExplosionForce(static_cast<float>(Force), centre, radius, 3);
    // A bullet flying straight out of its steps takes them again.
    if (auto* bullet = body->object().getComponent<MoverBullet>()) bullet->steer();
  }
}

void ExplosionObject::onEnable() {
  const Vector3 centre = transform().position();
  playOneOf(Sounds, centre);
  SceneObject* piece = Prefab.get();
  if (!piece) return;
  // Asked once for the whole burst, as all pieces share one prefab.
  const bool unseen = unseenPieces_.leaveOut(*piece);
  for (int32_t i = 0; i < Num; ++i) {
    // Whole tenths of a unit once divided by 10: a draw of 7 lands 0.7 from the centre. The braces
    // fix the order of the draws as x, y, z.
    const Vector3 offset{static_cast<float>(Orvik::Random::range(-10, 10)),
                         static_cast<float>(Orvik::Random::range(-10, 20)),
                         static_cast<float>(Orvik::Random::range(-10, 10))};
    if (unseen) {
      // The piece's turn, scale and push, drawn all the same.
      (void)randomRotation();
      if (RandomScale) (void)Orvik::Random::range(1, Scale);
      // The prefab is asked, since no piece exists here. The conditions must match those of the
      // spawning path below, or every later random number in the game would shift.
      if (piece->getComponent<engine::Rigidbody>()) {
        (void)Orvik::Random::range(-Force.x, Force.x);
        (void)Orvik::Random::range(-Force.y, Force.y);
        (void)Orvik::Random::range(-Force.z, Force.z);
      }
      continue;
    }
    SceneObject* debris = combat::spawn(*piece, centre + offset / 10.0f, randomRotation(),
                                        combat::lifeOf(LifeTimeObject));
    const float scale = RandomScale ? static_cast<float>(Orvik::Random::range(1, Scale))
                                    : static_cast<float>(Scale);
    // Set after the spawn, because a pooled piece comes out at the prefab's scale; this replaces
    // that scale and does not multiply it.
    debris->transform().setLocalScale({scale, scale, scale});
    if (auto* body = debris->getComponent<engine::Rigidbody>())
      body->addForce({Orvik::Random::range(-Force.x, Force.x),
                      Orvik::Random::range(-Force.y, Force.y),
                      Orvik::Random::range(-Force.z, Force.z)});
  }
}
