#pragma once
// The engine: scene objects, the frame loop, time, routines and scenes.
//
// One engine exists at a time (tests make a fresh one each); `Engine::current()`
// reaches it from static accessors. The order of one frame is written in
// `advanceFrame` and in engine/README.md.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"

namespace engine {

class KeyValueStore;
class Scenes;

// A part of the engine that takes part in the frame (physics, audio, input...).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Order in which systems are called within a phase; lower first.
  virtual int order() const { return 0; }
  virtual void beforeFrame() {}
  // Simulates one fixed step after the components' physics-step updates.
  virtual void physicsStep(float step) {}
  virtual void afterLateFrame() {}
  virtual void draw() {}
  virtual void endOfFrame() {}
  // Called before a component or object is freed.
  virtual void componentDestroyed(Component& component) {}
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static bool exists();

  // --- objects
  // Creates an active object in the active scene, at the root or under `parent`.
  SceneObject* createObject(std::string name = "New Object", Transform* parent = nullptr);
  // Copies `source` with its whole hierarchy and every component; references
  // inside the copied hierarchy lead to the copies, others stay.
  SceneObject* copyObject(const SceneObject& source, Transform* parent = nullptr);
  SceneObject* copyObject(const SceneObject& source, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);
  // Destruction happens at the end of the frame, or `delay` seconds of game
  // time later.
  void destroy(SceneObject* object, float delay = 0);
  void destroy(Component* component, float delay = 0);
  void keepAcrossScenes(SceneObject* object);

  // Live objects in creation order, including inactive ones.
  std::vector<SceneObject*> allObjects() const;
  // First component of type T on an object active in the hierarchy, in object
  // creation order and then component order.
  template <class T>
  T* findObjectOfType() const;
  template <class T>
  std::vector<T*> findObjectsOfType() const;
  // Grows whenever a component of exactly class T is added, enabled or
  // disabled, switched on or off with its object, or queued for destruction:
  // a scan of the T's on active objects that saw the same number before
  // would find what it found then (their own fields aside). A class derived
  // from T has its own number.
  template <class T>
  uint64_t activityRevision() const;
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findObjectsWithTag(std::string_view tag) const;
  // The same into `out` (cleared first), which keeps its capacity: a caller
  // that asks every frame allocates nothing once warmed up.
  void findObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
  // An active object by name; a '/' path descends through children.
  SceneObject* find(std::string_view name) const;

  // --- time and frames
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  // Runs one frame of `dt` real seconds.
  void advanceFrame(float dt);
  void advanceFrames(int count, float dt);
  // Runs frames of `dt` until `seconds` of real time have passed.
  void advanceSeconds(double seconds, float dt = 1.0f / 60.0f);
  bool inFrame() const { return inFrame_; }

  // --- parts of the engine
  Scenes& scenes() { return *scenes_; }
  KeyValueStore& store();
  void setStore(std::unique_ptr<KeyValueStore> store);
  // A system is walked only in the moments its class overrides, as far as
  // its declarations show (a plain EngineSystem pointer: in all of them).
  void addSystem(std::unique_ptr<EngineSystem> system) { addSystem(std::move(system), 0xff); }
  template <class T>
  requires(std::is_base_of_v<EngineSystem, T> &&
           !std::is_same_v<T, EngineSystem>) void addSystem(std::unique_ptr<T> system) {
    addSystem(std::unique_ptr<EngineSystem>(std::move(system)), systemMomentsOf<T>());
  }
  template <class T>
  T* system() const;

  // --- used by scene objects and components
  void componentAdded(Component& component);
  void activationChanged(SceneObject& object);
  void enabledChanged(Component& component);
  // An object's tag is about to change / has changed.
  void untag(SceneObject& object);
  void tag(SceneObject& object);
  bool buildingScene() const { return buildDepth_ > 0; }

  // The per-frame moments, each with its own list of components.
  enum Phase : uint8_t { kPhysicsPhase, kFramePhase, kLatePhase, kPhaseCount };
  // `component` does not override that moment (its base version ran).
  void dropHook(Component& component, Phase phase);
  // `component`, which overrides that moment, wants it called again.
  void restoreHook(Component& component, Phase phase);
  // Whether `a` comes before `b` in lookups: object creation order, then
  // component order within the object.
  static bool lookupOrderLess(const Component& a, const Component& b);

 private:
  friend class Scenes;

  // system<T>()'s search when the type's answer is not remembered yet; apart
  // from the look-up, and never inlined into it, so that the look-up stays a
  // few instructions without a frame of its own.
  template <class T>
  [[gnu::noinline]] T* findSystem(size_t slot) const;
  // The systems' moments, one list of systems each.
  enum SystemMoment : uint8_t {
    kBeforeFrame,
    kSystemPhysicsStep,
    kAfterLateFrame,
    kDraw,
    kEndOfFrame,
    kComponentDestroyed,
    kSystemMomentCount
  };
  template <class T>
  static constexpr uint8_t systemMomentsOf();
  void addSystem(std::unique_ptr<EngineSystem> system, uint8_t moments);
  using SystemList = std::vector<EngineSystem*>;
  struct SystemLists {
    SystemList of[kSystemMomentCount];
  };
  // The systems as walked in one moment. A walk holds the lists it began
  // with: a system may be added meanwhile, and the lists it replaces are
  // kept until no walk is on. No reference count is taken (several walks a
  // frame, each an atomic pair).
  class SystemWalk {
   public:
    SystemWalk(const Engine& engine, SystemMoment moment)
        : engine_(engine), systems_(engine.systemLists().of[moment]) {
      ++engine_.systemWalks_;
    }
    ~SystemWalk() {
      if (--engine_.systemWalks_ == 0 && !engine_.retiredSystemLists_.empty())
        engine_.retiredSystemLists_.clear();
    }
    SystemWalk(const SystemWalk&) = delete;
    SystemWalk& operator=(const SystemWalk&) = delete;
    const SystemList& systems() const { return systems_; }

   private:
    const Engine& engine_;
    const SystemList& systems_;
  };
  const SystemLists& systemLists() const {
    if (!systemLists_) makeSystemLists();
    return *systemLists_;
  }
  void makeSystemLists() const;
  template <class Fn>
  void forEachSystem(SystemMoment moment, Fn&& fn) const {
    const SystemWalk walk(*this, moment);
    for (EngineSystem* system : walk.systems()) fn(*system);
  }
  void runFirstFrameSteps();
  void runPhysicsSteps();
  void runFrameEnd();
  void destroyNow(SceneObject& object);
  void destroyComponentNow(Component& component);
  void freeObject(SceneObject& object);
  void createAndEnable(Component& component);
  void refreshActivation(SceneObject& object, bool parentActive);
  void beginBuild() { ++buildDepth_; }
  void endBuild();
  void unloadSceneObjects();
  SceneObject* copyWithPose(const SceneObject& source, Transform* parent, const Vector3* position,
                            const Quaternion* rotation);
  SceneObject* cloneHierarchy(const SceneObject& source, Transform* parent,
                              std::vector<std::pair<uint64_t, Tracked*>>& map,
                              std::vector<SceneObject*>& created);
  void compact(bool whenever = false);

  // Components that may run a per-frame moment: those that override it, have
  // had their first-frame step and are enabled on an active object (each call
  // still checks). Sorted by `Component::order_`; a switched-off component
  // leaves a hole that is filled again if it comes back, a newcomer takes a
  // hole next to its place rather than moving the list, and holes are swept
  // at the frame's end once they are half of it. `Component::listed_` tells
  // which lists a component is on, so leaving one it is not on costs nothing.
  struct PhaseEntry {
    uint64_t order;
    Component* component;
  };
  struct PhaseList {
    std::vector<PhaseEntry> entries;
    size_t holes = 0;
    uint64_t inserts = 0;  // tells a walk that entries moved
  };
  void joinPhases(Component& component);
  void joinPhase(Component& component, int phase);
  // Puts the components that had their first-frame step in this pass on the
  // lists they belong on, all at once: a level switched on in its first frame
  // brings hundreds, which one by one would each move the lists' tails.
  void joinStarted(const std::vector<Component*>& started);
  void leavePhases(Component& component);
  void leavePhase(Component& component, Phase phase);
  template <Phase P>
  void runPhase();
  void sweepPhases();

  struct DelayedDestroy {
    RefBase target;
    bool isComponent;
    double due;
  };

  Time time_;
  Scheduler scheduler_;
  std::unique_ptr<Scenes> scenes_;
  std::unique_ptr<KeyValueStore> store_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::vector<uint8_t> systemMoments_;                // of each of systems_, a bit per SystemMoment
  mutable std::unique_ptr<SystemLists> systemLists_;  // systems_ as walked; remade after a change
  mutable std::vector<std::unique_ptr<SystemLists>> retiredSystemLists_;  // still being walked
  mutable int systemWalks_ = 0;
  mutable std::vector<void*> systemCache_;  // by detail::systemSlot<T>(); null: not asked yet
  static inline char noSystem_;             // its address in systemCache_: asked, none there
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> components_;  // creation order; null once freed
  // The live components of each concrete class, by type index, in no order:
  // a search by type reads the classes that are a T instead of every object.
  std::vector<std::vector<Component*>> byType_;
  // A list holds one class, so one verdict answers for all of it (except
  // the list of components of unknown class).
  template <class T>
  static bool skipTypeList(const std::vector<Component*>& list) {
    return list.empty() ||
           (list.front()->typeIndex() != 0 && !detail::componentAs<T>(list.front()));
  }
  void leaveTypeList(Component& c);
  // By type index, as byType_: activityRevision's numbers.
  std::vector<uint64_t> typeActivity_;
  void noteActivity(const Component& c) { ++typeActivity_[c.typeIndex_]; }
  // Calls `visit(sceneOrder, component)` for every live T on an active
  // object, in no order.
  template <class T, class Visit>
  void forEachLiveOfType(Visit&& visit) const;
  // Where a component stands in a whole-scene walk: its object's place in
  // the object list, then its place on the object.
  static std::pair<size_t, uint64_t> sceneOrderOf(const Component& c);
  PhaseList phases_[kPhaseCount];
  std::vector<PhaseEntry> phaseScratch_;  // joinStarted's merge; keeps its room
  // The active objects of each tag ("Untagged" ones are not kept), in lookup
  // order: tag lookups run every frame and would otherwise walk every object,
  // or every tagged one, though most of those (the levels not being played)
  // are switched off.
  struct TagHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, std::vector<SceneObject*>, TagHash, std::equal_to<>> tagged_;
  const std::vector<SceneObject*>* activeTagged(std::string_view tag) const;
  // Puts the object on or takes it off its tag's list, as it is active now.
  void followActivation(SceneObject& object);
  static void insertInOrder(std::vector<SceneObject*>& list, SceneObject& object);
  static void eraseInOrder(std::vector<SceneObject*>& list, SceneObject& object);
  uint64_t nextOrder_ = 1;
  struct QueuedDestroy {
    RefBase target;
    bool isComponent;
  };
  std::vector<QueuedDestroy> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<Component*> pendingCreation_;  // added during a scene build
  std::vector<RefBase> startQueue_;          // enabled, first-frame step still to come
  // Objects still to visit in refreshActivation, with their parent's state.
  std::vector<std::pair<Transform*, bool>> activationWalk_;
  std::vector<RefBase> startRunning_;   // the queue being worked through (only from the frame)
  std::vector<Component*> startedNow_;  // those of it started so far, for joinStarted
  int buildDepth_ = 0;
  bool inFrame_ = false;
  bool physicsRanThisFrame_ = false;
  size_t holes_ = 0;  // freed entries not yet closed up in the object and component lists
  Engine* previous_ = nullptr;
};

// Both read the per-class lists and skip what is being destroyed: a moment
// run while objects are being destroyed may search. The order is the scene's
// (objects as listed, then components as on the object).
template <class T, class Visit>
void Engine::forEachLiveOfType(Visit&& visit) const {
  for (const auto& list : byType_) {
    if (skipTypeList<T>(list)) continue;
    for (Component* c : list) {
      const SceneObject& object = c->object();
      if (!object.activeInHierarchy() || object.isDestroyed() || c->isDestroyed()) continue;
      if (T* t = detail::componentAs<T>(c)) visit(sceneOrderOf(*c), t);
    }
  }
}

template <class T>
T* Engine::findObjectOfType() const {
  T* first = nullptr;
  std::pair<size_t, uint64_t> firstAt{};
  forEachLiveOfType<T>([&](std::pair<size_t, uint64_t> at, T* t) {
    if (!first || at < firstAt) first = t, firstAt = at;
  });
  return first;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType() const {
  std::vector<std::pair<std::pair<size_t, uint64_t>, T*>> keyed;
  forEachLiveOfType<T>([&](std::pair<size_t, uint64_t> at, T* t) { keyed.push_back({at, t}); });
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T*> out;
  out.reserve(keyed.size());
  for (const auto& k : keyed) out.push_back(k.second);
  return out;
}

template <class T>
uint64_t Engine::activityRevision() const {
  const uint32_t index = SceneObject::componentClass<T>().index;
  return index < typeActivity_.size() ? typeActivity_[index] : 0;
}

namespace detail {
size_t nextSystemSlot();
// A small number per system type, the same in every engine.
template <class T>
size_t systemSlot() {
  static const size_t slot = nextSystemSlot();
  return slot;
}
}  // namespace detail

template <class T>
constexpr uint8_t Engine::systemMomentsOf() {
  // As Component::momentsOf: a moment no class down to T declares is the
  // base's, which does nothing.
  using Plain = void (EngineSystem::*)();
  uint8_t moments = 0xff;
  if constexpr (requires { requires std::is_same_v<decltype(&T::beforeFrame), Plain>; })
    moments &= ~(1u << kBeforeFrame);
  if constexpr (requires {
                  requires std::is_same_v<decltype(&T::physicsStep), void (EngineSystem::*)(float)>;
                })
    moments &= ~(1u << kSystemPhysicsStep);
  if constexpr (requires { requires std::is_same_v<decltype(&T::afterLateFrame), Plain>; })
    moments &= ~(1u << kAfterLateFrame);
  if constexpr (requires { requires std::is_same_v<decltype(&T::draw), Plain>; })
    moments &= ~(1u << kDraw);
  if constexpr (requires { requires std::is_same_v<decltype(&T::endOfFrame), Plain>; })
    moments &= ~(1u << kEndOfFrame);
  if constexpr (requires {
                  requires std::is_same_v<decltype(&T::componentDestroyed),
                                          void (EngineSystem::*)(Component&)>;
                })
    moments &= ~(1u << kComponentDestroyed);
  return moments;
}

template <class T>
T* Engine::system() const {
  // Asked for in hot paths (the main camera, every sound played, the screen's
  // per-frame checks, the picture asked by every firing turret in a scene
  // that may have no camera): each answer, found or not, is remembered in a
  // slot per type until a system is added, so the dynamic_casts run once.
  const size_t slot = detail::systemSlot<T>();
  if (slot < systemCache_.size())
    if (void* cached = systemCache_[slot])
      return cached == &noSystem_ ? nullptr : static_cast<T*>(cached);
  return findSystem<T>(slot);
}

template <class T>
T* Engine::findSystem(size_t slot) const {
  T* found = nullptr;
  for (const auto& s : systems_)
    if ((found = dynamic_cast<T*>(s.get()))) break;
  if (slot >= systemCache_.size()) systemCache_.resize(slot + 1);
  systemCache_[slot] = found ? static_cast<void*>(found) : &noSystem_;
  return found;
}

}  // namespace engine
