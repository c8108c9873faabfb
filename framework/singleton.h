#pragma once
// Components with one reachable instance per class, found through a static
// accessor instead of a reference set in the scene.
//
//   class GameController : public Orvik::SingletonScene<GameController> { ... };
//   GameController::Instance()->UpdateTask();
//
// The slot is a non-owning reference: it reads as empty once its component is
// gone, so a scene singleton is found afresh in the next scene without anyone
// clearing it. Persistent kinds (`Singleton`, `SingletonPro`) keep their
// object across scene changes and let later copies remove themselves.

#include <typeinfo>

#include "engine/core/engine.h"

namespace Orvik {

namespace detail {

// The slow part of `Instance`, kept out of line so that the usual case (the
// slot is filled) stays a single reference read.
template <class T>
[[gnu::noinline]] T* findOrCreate(engine::Ref<T>& slot) {
  engine::Engine& e = engine::Engine::current();
  slot = e.findObjectOfType<T>();
  if (!slot) {
    engine::SceneObject* object = e.createObject(engine::simpleTypeName(typeid(T)));
    // Stored here as well: during a scene build the creation step comes later.
    slot = object->addComponent<T>();
  }
  return slot.get();
}

template <class T>
T* instanceOf(engine::Ref<T>& slot) {
  if (T* live = slot.get()) return live;
  return findOrCreate(slot);
}

template <class T>
void registerPersistent(engine::Ref<T>& slot, T* self) {
  T* current = slot.get();
  if (current && current != self) {
    self->engine().destroy(&self->object());
    return;
  }
  slot = self;
  self->engine().keepAcrossScenes(&self->object());
}

template <class T>
void registerInScene(engine::Ref<T>& slot, T* self) {
  if (!slot) slot = self;
}

}  // namespace detail

// Persistent: created on first use, kept across scene changes.
template <class T>
class Singleton : public engine::Component {
 public:
  static T* Instance() { return detail::instanceOf(instance); }
  static T* Single() { return detail::instanceOf(instance); }

 protected:
  Singleton() = default;
  Singleton(const Singleton& other) = default;

  void onCreate() override {
    engine::Component::onCreate();
    detail::registerPersistent(instance, static_cast<T*>(this));
  }

  static inline engine::Ref<T> instance;
};

// One per scene: the first whose creation step runs; later ones stay
// unregistered.
template <class T>
class SingletonScene : public Singleton<T> {
 protected:
  SingletonScene() = default;
  SingletonScene(const SingletonScene& other) = default;

  void onCreate() override {
    // Skips the persistent registration of the direct base on purpose.
    engine::Component::onCreate();
    detail::registerInScene(Singleton<T>::instance, static_cast<T*>(this));
  }
};

// An empty component; the base of `SingletonPro`.
class ROL : public engine::Component {
 public:
  ROL() = default;
};

template <class T>
class SingletonPro : public ROL {
 public:
  static T* Instance() { return detail::instanceOf(instance); }

 protected:
  SingletonPro() = default;
  SingletonPro(const SingletonPro& other) = default;

  void onCreate() override {
    ROL::onCreate();
    detail::registerPersistent(instance, static_cast<T*>(this));
  }

  static inline engine::Ref<T> instance;
};

template <class T>
class SingletonScenePro : public SingletonPro<T> {
 protected:
  SingletonScenePro() = default;
  SingletonScenePro(const SingletonScenePro& other) = default;

  void onCreate() override {
    ROL::onCreate();
    detail::registerInScene(SingletonPro<T>::instance, static_cast<T*>(this));
  }
};

// Registers like a scene singleton but offers no accessor: derived classes
// read `instance` themselves.
template <class T>
class SingletonInternal : public engine::Component {
 protected:
  SingletonInternal() = default;
  SingletonInternal(const SingletonInternal& other) = default;

  void onCreate() override {
    engine::Component::onCreate();
    detail::registerInScene(instance, static_cast<T*>(this));
  }

  static inline engine::Ref<T> instance;
};

}  // namespace Orvik
