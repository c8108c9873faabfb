#include "combat/object_pool.h"

#include <algorithm>
#include <memory>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

using combat::kDueEpsilon;

namespace combat {

// Pending timed calls, soonest first. A component waiting for one is out of
// the frame walk; the start of the frame in which its time falls due calls it
// back, so that it acts in its own place in the walk, as if it had looked
// every frame.
class DueCalls : public engine::EngineSystem {
 public:
  explicit DueCalls(engine::Engine& engine) : engine_(engine) {}

  static DueCalls& of(engine::Engine& engine) {
    if (auto* found = engine.system<DueCalls>()) return *found;
    auto made = std::make_unique<DueCalls>(engine);
    DueCalls& ref = *made;
    engine.addSystem(std::move(made));
    return ref;
  }

  void add(engine::Component& component, double at, DueCall call) {
    queue_.push_back({at, component.slot(), component.serial(), call});
    std::push_heap(queue_.begin(), queue_.end(), Later{});
  }

  void beforeFrame() override {
    if (queue_.empty()) return;
    const double now = engine_.time().time();
    while (!queue_.empty() && now + kDueEpsilon >= queue_.front().at) {
      std::pop_heap(queue_.begin(), queue_.end(), Later{});
      const Entry due = queue_.back();
      queue_.pop_back();
      if (auto* component =
              static_cast<engine::Component*>(engine::Tracked::lookup(due.slot, due.serial)))
        due.call(*component, due.at);
    }
  }

 private:
  // The component by its slot and serial, as a reference holds it, so that
  // the heap moves plain values: a reference's copy asks whether copies are
  // being recorded, and the heap copies entries at every step.
  struct Entry {
    double at;
    uint32_t slot;
    uint64_t serial;
    DueCall call;
  };
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const { return a.at > b.at; }
  };
  engine::Engine& engine_;
  std::vector<Entry> queue_;  // a heap; keeps its capacity
};

bool callWhenDue(engine::Component& component, double at, DueCall call) {
  if (component.engine().time().time() + kDueEpsilon >= at) return true;
  DueCalls::of(component.engine()).add(component, at, call);
  return false;
}

}  // namespace combat

// ---------------------------------------------------------------- manager

SceneObject* ObjectPoolManager::Instantiate(SceneObject& prefab, Vector3 position,
                                            Quaternion rotation) {
  return Instantiate(prefab, position, rotation, -1);
}

SceneObject* ObjectPoolManager::Instantiate(SceneObject& prefab, Vector3 position,
                                            Quaternion rotation, float lifeTime) {
  const Vector3 scale = prefab.transform().localScale();
  auto found = waiting_.find(prefab.serial());
  if (found != waiting_.end()) {
    auto& list = found->second;
    while (!list.empty()) {
      ObjectPool* pool = list.back().get();
      list.pop_back();
      if (!pool) continue;  // destroyed while waiting
      pool->onFreeList_ = false;
      if (pool->Active || pool->Prefab.get() != &prefab) continue;
      pool->OnSpawn(position, scale, rotation, &prefab, lifeTime);
      return &pool->object();
    }
  }
  SceneObject* copy = engine().copyObject(prefab, position, prefab.transform().rotation());
  if (ObjectPool* pool = copy->getComponent<ObjectPool>()) {
    pool->manager_ = this;
    pool->OnSpawn(position, scale, rotation, &prefab, lifeTime);
    usedObject.emplace_back(pool);
    if (usedObject.size() >= pruneAt_) {
      std::erase_if(usedObject, [](const engine::Ref<ObjectPool>& p) { return !p; });
      pruneAt_ = std::max<size_t>(64, usedObject.size() * 2);
    }
    return copy;
  }
  // Never recycled; a copy of an inactive template must still come out, and a
  // lifetime asked for must still end it. It faces the way asked for, as a
  // pooled copy does: a shot or chain link made without a pool component
  // would otherwise fly the template's way, not the launcher's.
  copy->transform().setRotation(rotation);
  copy->setActive(true);
  if (lifeTime > 0) engine().destroy(copy, lifeTime);
  return copy;
}

size_t ObjectPoolManager::madeCount() const {
  return static_cast<size_t>(std::count_if(usedObject.begin(), usedObject.end(),
                                           [](const auto& ref) { return ref.get() != nullptr; }));
}

size_t ObjectPoolManager::waitingCount(const SceneObject& prefab) const {
  auto found = waiting_.find(prefab.serial());
  if (found == waiting_.end()) return 0;
  return static_cast<size_t>(
      std::count_if(found->second.begin(), found->second.end(), [&](const auto& ref) {
        const ObjectPool* p = ref.get();
        return p && !p->Active && p->Prefab.get() == &prefab;
      }));
}

void ObjectPoolManager::returned(ObjectPool& pool) {
  SceneObject* prefab = pool.Prefab.get();
  if (!prefab || pool.onFreeList_) return;
  pool.onFreeList_ = true;
  waiting_[prefab->serial()].emplace_back(&pool);
}

// ---------------------------------------------------------------- pool component

ObjectPool::ObjectPool(const ObjectPool& other)
    : engine::Component(other),
      Active(other.Active),
      Prefab(other.Prefab),
      LifeTime(other.LifeTime) {}

void ObjectPool::cacheParts() {
  if (cached_) return;
  cached_ = true;
  SceneObject& self = object();
  rigidBody_ = self.getComponent<engine::Rigidbody>();
  lineRenderer_ = self.getComponent<engine::LineRenderer>();
  renderer_ = self.getComponent<engine::Renderer>();
  particles_ = self.getComponent<engine::ParticleEffect>();
  for (engine::TrailRenderer* trail : self.getComponentsInChildren<engine::TrailRenderer>(true)) {
    trailRenderers_.emplace_back(trail);
    trailTimes_.push_back(trail->time);
  }
}

void ObjectPool::OnSpawn(Vector3 position, Vector3 scale, Quaternion rotation, SceneObject* prefab,
                         float lifeTime) {
  if (lifeTime != -1) LifeTime = lifeTime;
  cacheParts();
  if (engine::Renderer* r = renderer_.get()) r->setEnabled(true);
  Prefab = prefab;
  engine::Transform& t = transform();
  t.setPositionAndRotation(position, rotation);
  t.setLocalScale(scale);
  objPosition_ = position;
  objRotation_ = rotation;
  objScale_ = scale;
  if (engine::Rigidbody* body = rigidBody_.get()) {
    body->setVelocity({});
    body->setAngularVelocity({});
  }
  if (engine::LineRenderer* line = lineRenderer_.get()) {
    if (line->positionCount() < 2) line->setPositionCount(2);
    for (int i = 0; i < line->positionCount(); ++i) line->setPosition(i, position);
  }
  if (engine::ParticleEffect* p = particles_.get()) p->play();
  for (size_t i = 0; i < trailRenderers_.size(); ++i)
    if (engine::TrailRenderer* trail = trailRenderers_[i].get()) trail->time = trailTimes_[i];
  Active = true;
  const uint32_t enables = enables_;
  object().setActive(true);
  // Switched on just now, `onEnable` has set the timed return already.
  if (enables_ == enables || LifeTime <= 0) startTimedReturn();
}

void ObjectPool::Destroying() {
  cacheParts();
  if (engine::Renderer* r = renderer_.get()) r->setEnabled(false);
  engine::Transform& t = transform();
  t.setLocalScale(objScale_);
  t.setPositionAndRotation(objPosition_, objRotation_);
  if (engine::Rigidbody* body = rigidBody_.get()) {
    body->setVelocity({});
    body->setAngularVelocity({});
  }
  if (engine::LineRenderer* line = lineRenderer_.get())
    for (int i = 0; i < line->positionCount(); ++i) line->setPosition(i, objPosition_);
  if (engine::ParticleEffect* p = particles_.get()) p->stop();
  for (const auto& ref : trailRenderers_)
    if (engine::TrailRenderer* trail = ref.get()) {
      trail->time = 0;
      trail->clear();
    }
  returnAt_ = -1;
  object().setActive(false);
  Active = false;
  if (ObjectPoolManager* manager = manager_.get()) manager->returned(*this);
}

void ObjectPool::Destroying(float time) {
  if (time <= 0) {
    Destroying();
    return;
  }
  returnAt_ = engine().time().time() + time;
  awaitReturn();
}

void ObjectPool::startTimedReturn() {
  returnAt_ = LifeTime > 0 ? engine().time().time() + LifeTime : -1;
  if (returnAt_ >= 0) awaitReturn();
}

void ObjectPool::awaitReturn() {
  // Due already (a return set within this frame's time), the walk may still
  // reach it this frame. One since set again, cleared or destroyed has
  // another call or none.
  if (combat::callWhenDue(*this, returnAt_, [](engine::Component& c, double at) {
        auto& pool = static_cast<ObjectPool&>(c);
        if (pool.returnAt_ == at) pool.resumeMoment(Moment::kFrame);
      }))
    resumeMoment(Moment::kFrame);
}

void ObjectPool::onEnable() {
  ++enables_;
  if (LifeTime > 0) startTimedReturn();
}

void ObjectPool::onFrame() {
  // Until its timed return falls due there is nothing to watch: the frame in
  // which it does calls the moment back.
  if (returnAt_ >= 0 && engine().time().time() + kDueEpsilon >= returnAt_)
    Destroying();
  else
    skipMoment(Moment::kFrame);
}

// ---------------------------------------------------------------- publishing

void WeaponSystemManager::onCreate() {
  WeaponSystem::Pool = engine().findObjectOfType<ObjectPoolManager>();
}

// ---------------------------------------------------------------- helpers

namespace combat {

SceneObject* spawn(SceneObject& prefab, Vector3 position, Quaternion rotation, SpawnLife life) {
  if (ObjectPoolManager* manager = WeaponSystem::Pool.get()) {
    if (life.pooled == -1) return manager->Instantiate(prefab, position, rotation);
    return manager->Instantiate(prefab, position, rotation, life.pooled);
  }
  engine::Engine& e = prefab.engine();
  SceneObject* copy = e.copyObject(prefab, position, rotation);
  copy->setActive(true);
  if (life.copy > 0) e.destroy(copy, life.copy);
  return copy;
}

bool onlyShows(const SceneObject& prefab) {
  using engine::detail::componentAs;
  for (const auto& component : prefab.components()) {
    engine::Component* c = component.get();
    if (!componentAs<engine::Renderer>(c) && !componentAs<ObjectPool>(c) &&
        !componentAs<engine::Rigidbody>(c))
      return false;  // a collider, a sound, or something that acts
  }
  for (const engine::Transform* child : prefab.transform().children())
    if (!onlyShows(child->object())) return false;
  return true;
}

bool UnseenSpawns::leaveOut(SceneObject& prefab) {
  if (engine::Camera::pictureShown(prefab.engine())) return false;
  if (prefab_ != prefab.serial()) {
    prefab_ = prefab.serial();
    onlyShows_ = onlyShows(prefab);
  }
  return onlyShows_;
}

void disappear(SceneObject& object, ObjectPool* pool) {
  if (pooled(pool))
    pool->Destroying();
  else
    object.engine().destroy(&object);
}

}  // namespace combat
