/*
 * Ties a scene object to its engine: tag and activation changes are reported there, and a new
 * component gets its owner, transform and class facts before the engine hears of it. The two type
 * look-ups at the top fill tables that live as long as the program, so a name reference or type
 * number stays good once handed out.
 */
#include "engine/core/scene_object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <typeindex>

#include "engine/core/engine.h"
#include "engine/core/scenes.h"

namespace engine {

const std::string& simpleTypeName(const std::type_info& type) {
  static std::map<std::type_index, std::string> names;
  auto it = names.find(type);
  if (it != names.end()) return it->second;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string full = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  // Drop template arguments, then namespaces.
  if (size_t lt = full.find('<'); lt != std::string::npos) full.erase(lt);
  // Template arguments must be gone by now, or the last "::" could lie inside them:
  // "a::Box<b::Item>" is first cut to "a::Box", then to "Box".
  if (size_t colon = full.rfind("::"); colon != std::string::npos) full.erase(0, colon + 2);
  return names.emplace(type, full).first->second;
}

uint32_t typeIndexOf(const std::type_info& type) {
  static std::map<std::type_index, uint32_t> indices;
  // The size is read before the insertion, so the first type gets 1; a known type keeps its
  // number. `componentAs` treats 0 as not numbered.
  auto [it, added] = indices.emplace(type, static_cast<uint32_t>(indices.size() + 1));
  return it->second;
}

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {
  sceneHandle_ = engine.scenes().activeHandle();
}

SceneObject::~SceneObject() = default;

void SceneObject::setTag(std::string tag) {
  if (tag == tag_) return;
  engine_->untag(*this);
  tag_ = std::move(tag);
  engine_->tag(*this);
}

bool SceneObject::survivesSceneChange() const {
  const Transform* root = &transform_;
  while (root->parent()) root = root->parent();
  // Only the root's handle counts, so a whole tree is kept or dropped together. Scene handles
  // start at 1, which leaves 0 free as the mark.
  return root->object().sceneHandle_ == 0;
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  engine_->activationChanged(*this);
}

Component* SceneObject::attach(std::unique_ptr<Component> component, const ComponentClass& type) {
  Component* c = component.get();
  c->setClassMoments(type.moments);
  c->owner_ = this;
  c->transform_ = &transform_;
  c->engine_ = engine_;
  c->typeName_ = type.name;
  c->typeIndex_ = type.index;
  c->clone_ = type.clone;
  components_.push_back(std::move(component));
  engine_->componentAdded(*c);
  return c;
}

void SceneObject::sendMessage(std::string_view message, const MessageArg& arg) {
  // A receiver may add components; those added during the call are not asked.
  size_t count = components_.size();
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->isDestroyed()) c->receiveMessage(message, arg);
  }
}

}  // namespace engine
