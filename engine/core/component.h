#pragma once
// The base of every component: a piece of behaviour or data on a scene object.
//
// The engine calls the virtual moments below; see engine/README.md for when.
// Components are copied with their object (copy constructors copy settings);
// the engine-side state of the base is never copied.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/message.h"
#include "engine/core/ref.h"

namespace engine {

class Engine;
class SceneObject;
class Transform;
class Routine;
class RoutineHandle;
struct Collision;  // engine/core/contact.h
class Collider;

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& object() const { return *owner_; }
  Transform& transform() const { return *transform_; }
  Engine& engine() const { return *engine_; }
  // Name of the object the component sits on.
  const std::string& name() const;
  // The simple class name, without namespaces ("CoroutineHandler").
  const std::string& typeName() const { return *typeName_; }
  // A small number for the concrete class, the same for every component of
  // it (0 for none known); lookups by type use it to skip dynamic_cast.
  uint32_t typeIndex() const { return typeIndex_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy (defined in
  // scene_object.h).
  inline bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyQueued_ || destroyed_; }

  // Routines hosted by this component end with its object's deactivation or
  // destruction.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(const RoutineHandle& handle);
  void stopAllRoutines();

  // Repeating calls by name, in game time: the first after `delay`, then every
  // `period` (once only when `period` is not above 0).
  void invokeRepeating(std::string name, std::function<void()> call, float delay, float period);
  void invoke(std::string name, std::function<void()> call, float delay);
  void cancelInvoke(std::string_view name);
  void cancelInvokes();
  bool isInvoking(std::string_view name) const;

  // Handles an engine message; returns whether it answered. Derived classes
  // answer their own names and pass the rest to their base.
  virtual bool receiveMessage(std::string_view message, const MessageArg& arg) { return false; }

  // Editor-only hint: hidden from inspectors and debug overlays.
  bool hideInInspector = false;

 protected:
  Component(const Component& other);
  Component& operator=(const Component&) = delete;

  // Moments, in the order the engine may call them.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onFirstFrame() {}
  // The three per-frame moments: a class that does not override one is taken
  // off that moment's list the first time the engine calls it, so the frame
  // walks only components that do something there.
  virtual void onPhysicsStep();
  virtual void onFrame();
  virtual void onLateFrame();
  // A component with nothing to do in one of those moments for a while (a gun
  // with nothing to aim at) leaves it and comes back when there is again.
  // Leaving is what the base version does; both are cheap and idempotent.
  enum class Moment : uint8_t { kPhysicsStep, kFrame, kLateFrame };
  void skipMoment(Moment moment);
  void resumeMoment(Moment moment);
  virtual void onDisable() {}
  virtual void onDestroy() {}

  // Contact moments (the physics layer calls these). As with the per-frame
  // moments, a class that does not override one is not called for it again
  // after the first time: a contact is handed to every component of its
  // object, and most have nothing to do with it.
  virtual void onCollisionBegin(const Collision& collision);
  virtual void onCollisionContinue(const Collision& collision);
  virtual void onCollisionEnd(const Collision& collision);
  virtual void onTriggerBegin(Collider& other);
  virtual void onTriggerContinue(Collider& other);
  virtual void onTriggerEnd(Collider& other);

 private:
  friend class Engine;
  friend class SceneObject;
  friend class Lifecycle;
  friend class ContactDispatch;
  friend class Scheduler;

  using CloneFn = std::unique_ptr<Component> (*)(const Component&);

  // The per-frame moments (low three bits, as `hooks_`), contact moments
  // (the six above, as `contactHooks_`) and first-frame step (the bit above
  // those) that class `T` may override, as far as its declarations show:
  // where no class from Component down to `T` declares a moment's name,
  // `&T::name` is Component's own and the moment is not listed; a name `T`
  // declares, or one this cannot see, counts as overridden. It only saves
  // the first call of a base version, which would leave the moment anyway.
  template <class T>
  static constexpr uint16_t momentsOf();
  void setClassMoments(uint16_t moments);

  // The flags the frame walk reads for every call come first, near the
  // vtable pointer, so that a call usually touches one cache line fewer.
  bool enabled_ = true;
  bool created_ = false;
  bool enableCalled_ = false;  // onEnable ran without a matching onDisable
  bool started_ = false;
  bool destroyQueued_ = false;
  bool destroyed_ = false;
  uint8_t hooks_ = 0b111;  // per-frame moments still assumed overridden (Engine::Phase)
  uint8_t listed_ = 0;     // the phase lists it is on now, one bit per Engine::Phase
  // Contact moments still assumed overridden: collision begin, continue and
  // end, then the same three of triggers (ContactDispatch).
  uint8_t contactHooks_ = 0b111111;
  // Those of both the class may override (momentsOf): what a copy starts with.
  uint8_t classHooks_ = 0b111;
  uint8_t classContactHooks_ = 0b111111;
  // The class has a first-frame step or a per-frame moment: without either,
  // the step would do nothing, and the component counts as started at once.
  bool classStarts_ = true;
  SceneObject* owner_ = nullptr;
  // The owner's, kept here too: asked for in almost every moment.
  Transform* transform_ = nullptr;
  Engine* engine_ = nullptr;
  const std::string* typeName_ = nullptr;
  uint32_t typeIndex_ = 0;     // small number of the concrete class (0: unknown)
  uint32_t liveRoutines_ = 0;  // routines started on it and not yet ended (Scheduler)
  CloneFn clone_ = nullptr;
  size_t engineIndex_ = 0;      // position in the engine's component list
  size_t typeSlot_ = 0;         // position in the engine's list of its concrete class
  uint64_t order_ = 0;          // when the engine first saw it; lists are sorted by it
  uint32_t phaseSlot_[3] = {};  // where it sits, or last sat, in each phase list: a hint only
};

template <class T>
constexpr uint16_t Component::momentsOf() {
  uint16_t moments = 0b1111111111;
  if constexpr (requires {
                  requires std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>;
                })
    moments &= ~(1u << 0);
  if constexpr (requires { requires std::is_same_v<decltype(&T::onFrame), void (Component::*)()>; })
    moments &= ~(1u << 1);
  if constexpr (requires {
                  requires std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()>;
                })
    moments &= ~(1u << 2);
  using CollisionMoment = void (Component::*)(const Collision&);
  using TriggerMoment = void (Component::*)(Collider&);
  if constexpr (requires {
                  requires std::is_same_v<decltype(&T::onCollisionBegin), CollisionMoment>;
                })
    moments &= ~(1u << 3);
  if constexpr (requires {
                  requires std::is_same_v<decltype(&T::onCollisionContinue), CollisionMoment>;
                })
    moments &= ~(1u << 4);
  if constexpr (requires {
                  requires std::is_same_v<decltype(&T::onCollisionEnd), CollisionMoment>;
                })
    moments &= ~(1u << 5);
  if constexpr (requires { requires std::is_same_v<decltype(&T::onTriggerBegin), TriggerMoment>; })
    moments &= ~(1u << 6);
  if constexpr (requires {
                  requires std::is_same_v<decltype(&T::onTriggerContinue), TriggerMoment>;
                })
    moments &= ~(1u << 7);
  if constexpr (requires { requires std::is_same_v<decltype(&T::onTriggerEnd), TriggerMoment>; })
    moments &= ~(1u << 8);
  if constexpr (requires {
                  requires std::is_same_v<decltype(&T::onFirstFrame), void (Component::*)()>;
                })
    moments &= ~(1u << 9);
  return moments;
}

}  // namespace engine
