#pragma once
// A scene object: a named node of the hierarchy that carries components.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace engine {

class Engine;

// The simple name of a type: no namespaces, no template arguments.
const std::string& simpleTypeName(const std::type_info& type);
// A small number per type, from 1, in the order types are first asked for.
uint32_t typeIndexOf(const std::type_info& type);

namespace detail {
// Whether components of the concrete class numbered `index` are a T, worked
// out once per class with a dynamic_cast and remembered: lookups by type run
// in hot loops, and a failed dynamic_cast walks the class hierarchy comparing
// type names.
template <class T>
T* componentAs(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else if constexpr (std::is_base_of_v<Component, T> &&
                       requires(Component * p) { static_cast<T*>(p); }) {
    static std::vector<int8_t> verdicts;  // by type index: -1 unknown, 0 no, 1 yes
    const uint32_t index = c->typeIndex();
    if (index == 0) return dynamic_cast<T*>(c);
    if (index >= verdicts.size()) verdicts.resize(index + 1, -1);
    int8_t& verdict = verdicts[index];
    if (verdict < 0) verdict = dynamic_cast<T*>(c) ? 1 : 0;
    return verdict ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}
}  // namespace detail

class SceneObject : public Tracked {
 public:
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  Engine& engine() const { return *engine_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  // 0 to 31; physics queries select colliders by a mask of layers.
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  // Queued for destruction at the end of the frame, or already gone.
  bool isDestroyed() const { return destroyQueued_; }
  // Kept when another scene is loaded.
  bool survivesSceneChange() const;
  int sceneHandle() const { return sceneHandle_; }

  // Adds a component; its creation step runs at once when the object is
  // active (during a scene build: when the build has finished).
  template <class T, class... Args>
  T* addComponent(Args&&... args);

  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  // This object first, then its descendants depth-first in child order.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  // This object first, then each ancestor.
  template <class T>
  T* getComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls `message` on every component of this object; nothing happens when
  // no component answers.
  void sendMessage(std::string_view message, const MessageArg& arg = {});

 private:
  friend class Engine;
  friend class Transform;
  friend class ContactDispatch;
  SceneObject(Engine& engine, std::string name);
  // What attach needs of a component's class, worked out once per class: the
  // name and number look-ups search maps by type name.
  struct ComponentClass {
    const std::string* name;
    uint32_t index;
    Component::CloneFn clone;
    uint16_t moments;
  };
  template <class T>
  static const ComponentClass& componentClass();
  Component* attach(std::unique_ptr<Component> component, const ComponentClass& type);

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyQueued_ = false;
  bool onActiveTagList_ = false;  // Engine's list of its tag's active objects
  // At least the contact moments its components still listen to (their
  // `Component::contactHooks_` together): a contact none of them takes
  // touches none of them.
  uint8_t contactHooks_ = 0;
  // That list, once looked up for the present tag (the engine never drops one).
  std::vector<SceneObject*>* tagList_ = nullptr;
  int sceneHandle_ = 0;
  size_t engineIndex_ = 0;  // position in the engine's object list
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
const SceneObject::ComponentClass& SceneObject::componentClass() {
  static const ComponentClass type = [] {
    Component::CloneFn clone = nullptr;
    if constexpr (std::is_copy_constructible_v<T>)
      clone = [](const Component& c) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(c));
      };
    const std::string* name = &simpleTypeName(typeid(T));
    return ComponentClass{name, typeIndexOf(typeid(T)), clone, Component::momentsOf<T>()};
  }();
  return type;
}

template <class T, class... Args>
T* SceneObject::addComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  return static_cast<T*>(attach(std::move(component), componentClass<T>()));
}

template <class T>
T* SceneObject::getComponent() const {
  for (const auto& c : components_)
    if (!c->isDestroyed())
      if (auto* t = detail::componentAs<T>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->isDestroyed())
      if (auto* t = detail::componentAs<T>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (Transform* child : transform_.children())
    if (auto* t = child->object().getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  out = getComponents<T>();
  for (Transform* child : transform_.children()) {
    auto more = child->object().getComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (auto* found = t->object().getComponent<T>()) return found;
  return nullptr;
}

// Here rather than beside its class: it needs the object complete, and hot
// loops (the first-frame pass, contact dispatch) call it.
inline bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy() && !destroyed_;
}

// An object's first component of type `T`, for code that asks about the same
// object every frame: looked up again only for another object or once the one
// found goes. Components are only ever appended, so a live first match stays
// the first match. Run-time state: a copy starts empty.
template <class T>
class CachedComponent {
 public:
  CachedComponent() = default;
  CachedComponent(const CachedComponent&) {}
  CachedComponent& operator=(const CachedComponent&) { return *this; }

  T* of(const SceneObject& object) {
    T* found = object_ == object.serial() ? found_.get() : nullptr;
    if (!found || found->isDestroyed()) {
      found = object.getComponent<T>();
      found_ = found;
      object_ = object.serial();
    }
    return found;
  }

 private:
  Ref<T> found_;
  uint64_t object_ = 0;  // serial of the object asked about; serials are never reused
};

}  // namespace engine
