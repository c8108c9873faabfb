#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/store/memory_store.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

// Calls `fn` on `object` and then on its descendants, parent first.
template <class Fn>
void forSubtree(SceneObject& object, Fn&& fn) {
  fn(object);
  // Copy: a callback may re-parent children.
  std::vector<Transform*> children = object.transform().children();
  for (Transform* child : children) forSubtree(child->object(), fn);
}
}  // namespace

Engine::Engine()
    : scheduler_(time_),
      scenes_(std::make_unique<Scenes>(*this)),
      store_(std::make_unique<MemoryStore>()),
      previous_(g_current) {
  g_current = this;
}

Engine::~Engine() {
  // Objects go first: their destruction moments may still use the systems.
  // By index: a moment may create objects (a singleton asked for), which go
  // too.
  for (size_t i = 0; i < objects_.size(); ++i) {
    SceneObject* object = objects_[i].get();
    if (object && !object->transform().parent()) destroyNow(*object);
  }
  objects_.clear();
  components_.clear();
  byType_.clear();
  systems_.clear();
  g_current = previous_;
}

Engine& Engine::current() {
  if (!g_current) {
    log::error("No engine exists; one is made so that the caller can go on");
    static Engine fallback;
  }
  return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

KeyValueStore& Engine::store() { return *store_; }
void Engine::setStore(std::unique_ptr<KeyValueStore> store) {
  if (store) store_ = std::move(store);
}

void Engine::addSystem(std::unique_ptr<EngineSystem> system, uint8_t moments) {
  // Keeps the list sorted by order; among equals, the older system first.
  auto at = std::upper_bound(systems_.begin(), systems_.end(), system->order(),
                             [](int order, const auto& s) { return order < s->order(); });
  systemMoments_.insert(systemMoments_.begin() + (at - systems_.begin()), moments);
  systems_.insert(at, std::move(system));
  if (systemWalks_ > 0 && systemLists_) retiredSystemLists_.push_back(std::move(systemLists_));
  systemLists_.reset();
  systemCache_.clear();
}

namespace detail {
size_t nextSystemSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}
}  // namespace detail

void Engine::makeSystemLists() const {
  // Remade only when a system is added, so a frame allocates nothing here.
  auto lists = std::make_unique<SystemLists>();
  for (size_t i = 0; i < systems_.size(); ++i)
    for (int m = 0; m < kSystemMomentCount; ++m)
      if (systemMoments_[i] & (1u << m)) lists->of[m].push_back(systems_[i].get());
  systemLists_ = std::move(lists);
}

// ---------------------------------------------------------------- objects

SceneObject* Engine::createObject(std::string name, Transform* parent) {
  auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
  SceneObject* o = object.get();
  o->engineIndex_ = objects_.size();
  objects_.push_back(std::move(object));
  if (parent) {
    o->transform_.parent_ = parent;
    parent->children_.push_back(&o->transform_);
    o->activeInHierarchy_ = parent->object().activeInHierarchy_;
  }
  return o;
}

void Engine::componentAdded(Component& c) {
  c.engineIndex_ = components_.size();
  c.order_ = nextOrder_++;
  components_.push_back(&c);
  if (c.typeIndex_ >= byType_.size()) {
    byType_.resize(c.typeIndex_ + 1);
    typeActivity_.resize(c.typeIndex_ + 1);
  }
  noteActivity(c);
  c.typeSlot_ = byType_[c.typeIndex_].size();
  byType_[c.typeIndex_].push_back(&c);
  c.owner_->contactHooks_ |= c.contactHooks_;
  // A new component joins the phase lists with its first-frame step.
  if (buildingScene())
    pendingCreation_.push_back(&c);
  else if (c.owner_->activeInHierarchy_)
    createAndEnable(c);
}

void Engine::leaveTypeList(Component& c) {
  auto& list = byType_[c.typeIndex_];
  Component* last = list.back();
  list[c.typeSlot_] = last;
  last->typeSlot_ = c.typeSlot_;
  list.pop_back();
}

std::pair<size_t, uint64_t> Engine::sceneOrderOf(const Component& c) {
  // Components join an object's list in the order the engine first sees them.
  return {c.owner_->engineIndex_, c.order_};
}

void Engine::createAndEnable(Component& c) {
  if (c.destroyed_) return;
  if (!c.created_) {
    c.created_ = true;
    c.onCreate();
  }
  if (c.enabled_ && !c.enableCalled_ && !c.destroyed_ && c.owner_->activeInHierarchy_) {
    c.enableCalled_ = true;
    if (!c.started_) {
      if (c.classStarts_)
        startQueue_.emplace_back(&c);
      else
        c.started_ = true;  // its step would call nothing and join no list
    }
    c.onEnable();
  }
}

void Engine::activationChanged(SceneObject& object) {
  Transform* parent = object.transform().parent();
  refreshActivation(object, parent ? parent->object().activeInHierarchy_ : true);
}

void Engine::refreshActivation(SceneObject& root, bool rootParentActive) {
  // Depth first, each object before its children, and those as they were
  // once its own moments had run (a moment may move them). One stack on a
  // kept list instead of a call per object: pooled shots and effects are
  // small hierarchies switched many times a second. A moment that switches
  // other objects walks above this walk's part of the list.
  const size_t base = activationWalk_.size();
  activationWalk_.push_back({&root.transform_, rootParentActive});
  while (activationWalk_.size() > base) {
    const auto [at, parentActive] = activationWalk_.back();
    activationWalk_.pop_back();
    SceneObject& o = at->object();
    const bool now = parentActive && o.activeSelf_;
    if (now == o.activeInHierarchy_) continue;
    o.activeInHierarchy_ = now;
    followActivation(o);
    bool switchedBack = false;
    // Index loops: a moment may add components to this very object.
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      noteActivity(c);
      if (now) {
        if (c.enabled_) joinPhases(c);
        if (!buildingScene()) createAndEnable(c);
      } else {
        leavePhases(c);
        if (c.enableCalled_) {
          c.enableCalled_ = false;
          c.onDisable();
        }
        scheduler_.stopRoutinesOf(c);
      }
      if (o.activeInHierarchy_ != now) {  // a moment switched it back
        switchedBack = true;
        break;
      }
    }
    if (switchedBack) continue;
    const auto& children = o.transform_.children();
    for (size_t i = children.size(); i-- > 0;) activationWalk_.push_back({children[i], now});
  }
}

void Engine::enabledChanged(Component& c) {
  noteActivity(c);
  if (!c.enabled_)
    leavePhases(c);
  else if (c.owner_->activeInHierarchy_)
    joinPhases(c);
  if (!c.owner_->activeInHierarchy_ || buildingScene() || c.destroyed_) return;
  if (c.enabled_) {
    createAndEnable(c);
  } else if (c.enableCalled_) {
    c.enableCalled_ = false;
    c.onDisable();
  }
}

SceneObject* Engine::cloneHierarchy(const SceneObject& source, Transform* parent,
                                    std::vector<std::pair<uint64_t, Tracked*>>& map,
                                    std::vector<SceneObject*>& created) {
  SceneObject* copy = createObject(source.name_, nullptr);
  copy->tag_ = source.tag_;
  tag(*copy);
  copy->layer_ = source.layer_;
  copy->activeSelf_ = source.activeSelf_;
  copy->transform_.localPosition_ = source.transform_.localPosition_;
  copy->transform_.localRotation_ = source.transform_.localRotation_;
  copy->transform_.localScale_ = source.transform_.localScale_;
  if (parent) {
    copy->transform_.parent_ = parent;
    parent->children_.push_back(&copy->transform_);
  }
  copy->activeInHierarchy_ =
      copy->activeSelf_ && (parent ? parent->object().activeInHierarchy_ : true);
  followActivation(*copy);
  map.emplace_back(source.serial(), copy);
  created.push_back(copy);
  for (const auto& c : source.components_) {
    if (c->isDestroyed()) continue;
    if (!c->clone_) {
      log::warning("A " + c->typeName() + " cannot be copied; the copy of \"" + source.name_ +
                   "\" goes without it");
      continue;
    }
    std::unique_ptr<Component> cc = c->clone_(*c);
    cc->owner_ = copy;
    cc->transform_ = &copy->transform_;
    cc->engine_ = copy->engine_;
    map.emplace_back(c->serial(), cc.get());
    copy->components_.push_back(std::move(cc));
  }
  for (Transform* child : source.transform_.children_)
    cloneHierarchy(child->object(), &copy->transform_, map, created);
  return copy;
}

SceneObject* Engine::copyObject(const SceneObject& source, Transform* parent) {
  return copyWithPose(source, parent, nullptr, nullptr);
}

SceneObject* Engine::copyObject(const SceneObject& source, Vector3 position, Quaternion rotation,
                                Transform* parent) {
  return copyWithPose(source, parent, &position, &rotation);
}

SceneObject* Engine::copyWithPose(const SceneObject& source, Transform* parent,
                                  const Vector3* position, const Quaternion* rotation) {
  std::vector<std::pair<uint64_t, Tracked*>> map;
  std::vector<SceneObject*> created;
  SceneObject* copy;
  {
    RefCopyRecorder recorder;
    copy = cloneHierarchy(source, parent, map, created);
    if (position) copy->transform_.setPositionAndRotation(*position, *rotation);
    std::unordered_map<uint64_t, Tracked*> bySerial(map.begin(), map.end());
    for (RefBase* ref : recorder.refs()) {
      auto it = bySerial.find(ref->serial());
      if (it != bySerial.end()) ref->retarget(it->second);
    }
  }
  // The copies come to life only now that their references are in place.
  for (SceneObject* object : created)
    for (size_t i = 0; i < object->components_.size(); ++i) componentAdded(*object->components_[i]);
  return copy;
}

void Engine::destroy(SceneObject* object, float delay) {
  if (!object || object->destroyQueued_) return;
  if (delay > 0) {
    delayedDestroys_.push_back({RefBase(object), false, time_.time() + delay});
    return;
  }
  forSubtree(*object, [this](SceneObject& o) {
    o.destroyQueued_ = true;
    for (auto& c : o.components_) {
      c->destroyQueued_ = true;
      noteActivity(*c);
    }
  });
  destroyQueue_.push_back({RefBase(object), false});
}

void Engine::destroy(Component* component, float delay) {
  if (!component || component->isDestroyed()) return;
  if (delay > 0) {
    delayedDestroys_.push_back({RefBase(component), true, time_.time() + delay});
    return;
  }
  component->destroyQueued_ = true;
  noteActivity(*component);
  destroyQueue_.push_back({RefBase(component), true});
}

void Engine::keepAcrossScenes(SceneObject* object) {
  if (!object) return;
  object->transform().root().object().sceneHandle_ = 0;
}

void Engine::destroyNow(SceneObject& object) {
  std::vector<SceneObject*> subtree;
  forSubtree(object, [&](SceneObject& o) {
    o.destroyQueued_ = true;
    subtree.push_back(&o);
  });
  for (SceneObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.onDisable();
      }
    }
  const SystemWalk walk(*this, kComponentDestroyed);
  for (SceneObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.destroyed_) continue;
      scheduler_.stopAllOf(c);
      c.destroyQueued_ = true;
      noteActivity(c);
      if (c.created_) c.onDestroy();
      c.destroyed_ = true;
      leavePhases(c);
      for (EngineSystem* system : walk.systems()) system->componentDestroyed(c);
    }
  object.transform_.detachFromParent();
  // Children before parents, so no transform outlives its parent's list.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) freeObject(**it);
}

void Engine::freeObject(SceneObject& o) {
  untag(o);
  for (auto& c : o.components_) {
    leavePhases(*c);
    leaveTypeList(*c);
    components_[c->engineIndex_] = nullptr;
  }
  o.transform_.children_.clear();
  o.transform_.parent_ = nullptr;
  size_t index = o.engineIndex_;
  objects_[index].reset();
  ++holes_;
}

void Engine::destroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  if (c.enableCalled_) {
    c.enableCalled_ = false;
    c.onDisable();
  }
  scheduler_.stopAllOf(c);
  if (c.created_) c.onDestroy();
  c.destroyed_ = true;
  leavePhases(c);
  forEachSystem(kComponentDestroyed, [&](EngineSystem& system) { system.componentDestroyed(c); });
  leaveTypeList(c);
  components_[c.engineIndex_] = nullptr;
  auto& list = c.owner_->components_;
  list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }));
  ++holes_;
}

void Engine::compact(bool whenever) {
  sweepPhases();
  // Every walk skips the holes, so closing them can wait until they are a
  // good part of the lists: a shot freed every frame then costs nothing.
  if (holes_ == 0 || (!whenever && holes_ * 8 < objects_.size() + components_.size())) return;
  holes_ = 0;
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->engineIndex_ = i;
  components_.erase(std::remove(components_.begin(), components_.end(), nullptr),
                    components_.end());
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->engineIndex_ = i;
}

std::vector<SceneObject*> Engine::allObjects() const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (o && !o->destroyQueued_) out.push_back(o.get());
  return out;
}

namespace {
constexpr std::string_view kUntagged = "Untagged";
}  // namespace

void Engine::insertInOrder(std::vector<SceneObject*>& list, SceneObject& o) {
  auto at = std::lower_bound(list.begin(), list.end(), o.engineIndex_,
                             [](const SceneObject* x, size_t i) { return x->engineIndex_ < i; });
  if (at == list.end() || *at != &o) list.insert(at, &o);
}

void Engine::eraseInOrder(std::vector<SceneObject*>& list, SceneObject& o) {
  auto at = std::lower_bound(list.begin(), list.end(), o.engineIndex_,
                             [](const SceneObject* x, size_t i) { return x->engineIndex_ < i; });
  if (at != list.end() && *at == &o) list.erase(at);
}

void Engine::tag(SceneObject& o) { followActivation(o); }

void Engine::untag(SceneObject& o) {
  std::vector<SceneObject*>* list = o.tagList_;
  o.tagList_ = nullptr;  // the tag is about to change, or the object to go
  if (!o.onActiveTagList_) return;
  o.onActiveTagList_ = false;
  if (list) eraseInOrder(*list, o);
}

void Engine::followActivation(SceneObject& o) {
  if (o.onActiveTagList_ == o.activeInHierarchy_) return;
  if (!o.tagList_) {
    if (o.tag_ == kUntagged) return;
    o.tagList_ = &tagged_[o.tag_];  // elements of the map stay where they are
  }
  std::vector<SceneObject*>& list = *o.tagList_;
  if (o.activeInHierarchy_)
    insertInOrder(list, o);
  else
    eraseInOrder(list, o);
  o.onActiveTagList_ = o.activeInHierarchy_;
}

const std::vector<SceneObject*>* Engine::activeTagged(std::string_view tag) const {
  auto it = tagged_.find(tag);
  return it == tagged_.end() ? nullptr : &it->second;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
  if (tag != kUntagged) {
    if (const auto* list = activeTagged(tag))
      for (SceneObject* o : *list)
        if (o->activeInHierarchy_ && !o->destroyQueued_) return o;
    return nullptr;
  }
  for (const auto& o : objects_)
    if (o && o->activeInHierarchy_ && !o->destroyQueued_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Engine::findObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  findObjectsWithTag(tag, out);
  return out;
}

void Engine::findObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
  out.clear();
  if (tag != kUntagged) {
    if (const auto* list = activeTagged(tag))
      for (SceneObject* o : *list)
        if (o->activeInHierarchy_ && !o->destroyQueued_) out.push_back(o);
    return;
  }
  for (const auto& o : objects_)
    if (o && o->activeInHierarchy_ && !o->destroyQueued_ && o->tag_ == tag) out.push_back(o.get());
}

SceneObject* Engine::find(std::string_view name) const {
  size_t slash = name.find('/');
  std::string_view first = name.substr(0, slash);
  for (const auto& o : objects_) {
    if (!o || !o->activeInHierarchy_ || o->destroyQueued_ || o->name_ != first) continue;
    if (slash == std::string_view::npos) return o.get();
    if (o->transform_.parent_) continue;
    Transform* t = o->transform_.find(name.substr(slash + 1));
    if (t && t->object().activeInHierarchy_) return &t->object();
  }
  return nullptr;
}

// ---------------------------------------------------------------- the frame

namespace {
bool entryBefore(const auto& entry, uint64_t order) { return entry.order < order; }
}  // namespace

void Engine::joinPhases(Component& c) {
  // Until its first-frame step no walk would call it: it joins then.
  if (c.destroyed_ || !c.started_) return;
  for (int p = 0; p < kPhaseCount; ++p)
    if (c.hooks_ & ~c.listed_ & (1u << p)) joinPhase(c, p);
}

namespace {
// How far a join looks for a hole to move entries into instead of growing
// the list: far enough for the holes that pooled objects leave behind.
constexpr size_t kHoleReach = 32;
}  // namespace

void Engine::joinPhase(Component& c, int p) {
  const uint8_t bit = static_cast<uint8_t>(1u << p);
  if (c.listed_ & bit) return;
  c.listed_ |= bit;
  PhaseList& list = phases_[p];
  auto& entries = list.entries;
  uint32_t& slot = c.phaseSlot_[p];
  const size_t size = entries.size();
  if (slot < size && entries[slot].order == c.order_) {
    // Its old place, kept as a hole: the usual case for a pooled object.
    assert(!entries[slot].component);
    entries[slot].component = &c;
    --list.holes;
    return;
  }
  if (size == 0 || entries.back().order < c.order_) {
    slot = static_cast<uint32_t>(size);
    entries.push_back({c.order_, &c});  // a new component
    return;
  }
  size_t at = static_cast<size_t>(
      std::lower_bound(entries.begin(), entries.end(), c.order_, entryBefore<PhaseEntry>) -
      entries.begin());
  if (at < size && entries[at].order == c.order_) {  // its hole, moved since
    assert(!entries[at].component);
    entries[at].component = &c;
    slot = static_cast<uint32_t>(at);
    --list.holes;
    return;
  }
  // A hole next to its place takes it: the order stays sorted, and only the
  // entries between move. Moved ones get their hints back.
  if (list.holes > 0) {
    const size_t right = std::min(size, at + kHoleReach);
    size_t hole = at;
    while (hole < right && entries[hole].component) ++hole;
    if (hole < right) {
      std::move_backward(entries.begin() + at, entries.begin() + hole, entries.begin() + hole + 1);
      for (size_t i = at + 1; i <= hole; ++i)
        entries[i].component->phaseSlot_[p] = static_cast<uint32_t>(i);
    } else {
      const size_t left = at > kHoleReach ? at - kHoleReach : 0;
      hole = at;
      while (hole > left && entries[hole - 1].component) --hole;
      if (hole == left || entries[hole - 1].component)
        hole = size;  // none near
      else {
        --hole;
        std::move(entries.begin() + hole + 1, entries.begin() + at, entries.begin() + hole);
        for (size_t i = hole; i + 1 < at; ++i)
          entries[i].component->phaseSlot_[p] = static_cast<uint32_t>(i);
        --at;
      }
    }
    if (hole != size) {
      entries[at] = {c.order_, &c};
      slot = static_cast<uint32_t>(at);
      --list.holes;
      if (hole != at) ++list.inserts;
      return;
    }
  }
  entries.insert(entries.begin() + at, {c.order_, &c});
  slot = static_cast<uint32_t>(at);
  ++list.inserts;
}

void Engine::joinStarted(const std::vector<Component*>& started) {
  size_t before[kPhaseCount];
  for (int p = 0; p < kPhaseCount; ++p) before[p] = phases_[p].entries.size();
  for (Component* c : started) {
    // Each is either still off the lists because it started in this pass, or
    // (switched since) already where it belongs.
    if (c->destroyed_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
    const unsigned missing = c->hooks_ & ~c->listed_;
    if (!missing) continue;
    for (int p = 0; p < kPhaseCount; ++p) {
      if (!(missing & (1u << p))) continue;
      auto& entries = phases_[p].entries;
      c->phaseSlot_[p] = static_cast<uint32_t>(entries.size());
      entries.push_back({c->order_, c});
    }
    c->listed_ |= static_cast<uint8_t>(missing);
  }
  auto byOrder = [](const PhaseEntry& a, const PhaseEntry& b) { return a.order < b.order; };
  for (int p = 0; p < kPhaseCount; ++p) {
    auto& entries = phases_[p].entries;
    if (entries.size() == before[p]) continue;
    const auto tail = entries.begin() + static_cast<std::ptrdiff_t>(before[p]);
    if (std::is_sorted(tail, entries.end(), byOrder) &&
        (before[p] == 0 || entries[before[p] - 1].order < tail->order))
      continue;  // all newer than the rest: the usual case
    std::sort(tail, entries.end(), byOrder);
    phaseScratch_.clear();
    std::merge(entries.begin(), tail, tail, entries.end(), std::back_inserter(phaseScratch_),
               byOrder);
    entries.swap(phaseScratch_);
    for (size_t i = 0; i < entries.size(); ++i)
      if (Component* c = entries[i].component) c->phaseSlot_[p] = static_cast<uint32_t>(i);
    ++phases_[p].inserts;
  }
}

void Engine::leavePhases(Component& c) {
  for (int p = 0; p < kPhaseCount; ++p)
    if (c.listed_ & (1u << p)) leavePhase(c, static_cast<Phase>(p));
}

void Engine::leavePhase(Component& c, Phase phase) {
  const uint8_t bit = static_cast<uint8_t>(1u << phase);
  if (!(c.listed_ & bit)) return;
  c.listed_ &= static_cast<uint8_t>(~bit);
  PhaseList& list = phases_[phase];
  auto& entries = list.entries;
  uint32_t& slot = c.phaseSlot_[phase];
  if (slot >= entries.size() || entries[slot].component != &c) {
    // The hint is stale when entries moved since (an insert before it).
    slot = static_cast<uint32_t>(
        std::lower_bound(entries.begin(), entries.end(), c.order_, entryBefore<PhaseEntry>) -
        entries.begin());
    assert(slot < entries.size() && entries[slot].component == &c);
    if (slot >= entries.size() || entries[slot].component != &c) return;
  }
  entries[slot].component = nullptr;
  ++list.holes;
}

void Engine::dropHook(Component& c, Phase phase) {
  if (!(c.hooks_ & (1u << phase))) return;
  leavePhase(c, phase);
  c.hooks_ &= static_cast<uint8_t>(~(1u << phase));
}

void Engine::restoreHook(Component& c, Phase phase) {
  if (c.hooks_ & (1u << phase)) return;
  c.hooks_ |= static_cast<uint8_t>(1u << phase);
  if (!c.destroyed_ && c.started_ && c.enabled_ && c.owner_->activeInHierarchy_)
    joinPhase(c, phase);
}

void Engine::sweepPhases() {
  static_assert(sizeof(Component::phaseSlot_) / sizeof(uint32_t) == kPhaseCount);
  for (int p = 0; p < kPhaseCount; ++p) {
    PhaseList& list = phases_[p];
    // Holes of pooled objects are cheap to keep and refill; sweep when many.
    if (list.holes * 2 <= list.entries.size()) continue;
    std::erase_if(list.entries, [](const PhaseEntry& e) { return !e.component; });
    list.holes = 0;
    ++list.inserts;
    for (size_t i = 0; i < list.entries.size(); ++i)
      list.entries[i].component->phaseSlot_[p] = static_cast<uint32_t>(i);
  }
}

// Calls the phase's moment on every started, active and enabled component of
// the list that was there when the walk began, in creation order. A moment may
// switch components on (they are met if they come after the one running) or
// off. One copy per phase, so each call is a plain virtual one.
template <Engine::Phase P>
void Engine::runPhase() {
  PhaseList& list = phases_[P];
  const uint64_t limit = nextOrder_;
  for (size_t i = 0; i < list.entries.size(); ++i) {
    const PhaseEntry entry = list.entries[i];
    if (entry.order >= limit) break;
    Component* c = entry.component;
    // On the list means started, not destroyed and enabled on an active
    // object: switching any of that off takes a component off at once.
    if (!c) continue;
    assert(c->started_ && c->isActiveAndEnabled());
    const uint64_t inserts = list.inserts;
    if constexpr (P == kPhysicsPhase)
      c->onPhysicsStep();
    else if constexpr (P == kFramePhase)
      c->onFrame();
    else
      c->onLateFrame();
    if (list.inserts != inserts) {
      // Entries moved: go on after the one that ran, wherever it is now.
      auto& entries = list.entries;
      auto next =
          std::upper_bound(entries.begin(), entries.end(), entry.order,
                           [](uint64_t order, const PhaseEntry& e) { return order < e.order; });
      i = static_cast<size_t>(next - entries.begin()) - 1;
    }
  }
}

bool Engine::lookupOrderLess(const Component& a, const Component& b) {
  if (a.owner_ != b.owner_) return a.owner_->engineIndex_ < b.owner_->engineIndex_;
  return a.order_ < b.order_;
}

void Engine::advanceFrame(float dt) {
  if (!(dt >= 0)) dt = 0;
  inFrame_ = true;
  ++time_.frameCount_;
  time_.unscaledDeltaTime_ = dt;
  time_.deltaTime_ = dt * time_.timeScale_;
  time_.realTime_ += dt;
  time_.gameTime_ += time_.deltaTime_;

  forEachSystem(kBeforeFrame, [&](EngineSystem& system) { system.beforeFrame(); });
  runFirstFrameSteps();
  runPhysicsSteps();
  runFirstFrameSteps();  // components that came to life during the physics steps

  runPhase<kFramePhase>();
  scheduler_.runRoutinePoint(physicsRanThisFrame_);
  runPhase<kLatePhase>();
  forEachSystem(kAfterLateFrame, [&](EngineSystem& system) { system.afterLateFrame(); });
  forEachSystem(kDraw, [&](EngineSystem& system) { system.draw(); });

  runFrameEnd();
  inFrame_ = false;
}

void Engine::runFirstFrameSteps() {
  if (startQueue_.empty()) return;
  // Components enabled by a first-frame step wait for the next pass.
  // Both lists keep their room: spawns queue components most frames.
  std::vector<RefBase>& queue = startRunning_;
  std::swap(queue, startQueue_);
  for (const RefBase& ref : queue) {
    auto* c = static_cast<Component*>(ref.tracked());
    if (c && !c->started_ && c->created_ && c->isActiveAndEnabled()) {
      c->started_ = true;
      startedNow_.push_back(c);
      c->onFirstFrame();
    }
  }
  // No object is freed during the pass (only at the frame's end), so the
  // plain pointers stay good.
  joinStarted(startedNow_);
  startedNow_.clear();
  queue.clear();
}

void Engine::runPhysicsSteps() {
  physicsRanThisFrame_ = false;
  time_.physicsAccumulator_ += time_.deltaTime_;
  const double step = time_.fixedDeltaTime_;
  while (time_.physicsAccumulator_ + 1e-6 >= step) {
    time_.physicsAccumulator_ -= step;
    time_.inPhysicsStep_ = true;
    runPhase<kPhysicsPhase>();
    forEachSystem(kSystemPhysicsStep,
                  [&](EngineSystem& system) { system.physicsStep(time_.fixedDeltaTime_); });
    ++time_.physicsStepCount_;
    physicsRanThisFrame_ = true;
    scheduler_.afterPhysicsStep();
    time_.inPhysicsStep_ = false;
  }
  if (time_.physicsAccumulator_ < 0) time_.physicsAccumulator_ = 0;
}

void Engine::runFrameEnd() {
  for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
    if (time_.time() + 1e-6 >= it->due) {
      Tracked* t = it->target.tracked();
      if (t && it->isComponent)
        destroy(static_cast<Component*>(t));
      else if (t)
        destroy(static_cast<SceneObject*>(t));
      it = delayedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  // Destruction moments may queue more destruction; run until none is left.
  while (!destroyQueue_.empty()) {
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (const auto& entry : queue) {
      Tracked* t = entry.target.tracked();
      if (!t) continue;
      if (entry.isComponent)
        destroyComponentNow(*static_cast<Component*>(t));
      else
        destroyNow(*static_cast<SceneObject*>(t));
    }
  }
  forEachSystem(kEndOfFrame, [&](EngineSystem& system) { system.endOfFrame(); });
  compact();
  scenes_->switchIfDue();
  compact();
}

void Engine::advanceFrames(int count, float dt) {
  for (int i = 0; i < count; ++i) advanceFrame(dt);
}

void Engine::advanceSeconds(double seconds, float dt) {
  double end = time_.realTime_ + seconds - 1e-9;
  while (time_.realTime_ < end) advanceFrame(dt);
}

// ---------------------------------------------------------------- scenes

void Engine::endBuild() {
  if (--buildDepth_ > 0) return;
  auto pending = std::move(pendingCreation_);
  pendingCreation_.clear();
  for (Component* c : pending)
    if (!c->destroyed_ && c->owner_->activeInHierarchy_) createAndEnable(*c);
}

void Engine::unloadSceneObjects() {
  // Repeat: a destruction moment may create objects of the old scene.
  for (int round = 0; round < 8; ++round) {
    std::vector<SceneObject*> doomed;
    for (const auto& o : objects_)
      if (o && !o->transform_.parent_ && o->sceneHandle_ != 0) doomed.push_back(o.get());
    if (doomed.empty()) break;
    for (SceneObject* o : doomed) {
      Tracked* alive = Tracked::lookup(o->slot(), o->serial());
      if (alive) destroyNow(*o);
    }
    compact(true);
  }
  destroyQueue_.clear();
  delayedDestroys_.erase(
      std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                     [](const DelayedDestroy& d) { return !d.target.tracked(); }),
      delayedDestroys_.end());
}

}  // namespace engine
