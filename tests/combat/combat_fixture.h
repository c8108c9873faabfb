#pragma once
// Small scenes for the combat tests: an engine driven by a simulated clock,
// targets with receivers and colliders, and templates built in place.

#include <cmath>
#include <string>

#include "combat/damage_manager.h"
#include "combat/object_pool.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "framework/tools/random.h"

namespace combat_test {

inline constexpr float kFrame = 1.0f / 60.0f;

struct Scene {
  engine::Engine e;
  engine::LogCapture log;  // keeps the "Apply Damage" lines out of the output

  Scene() { Orvik::Random::seed(1234); }

  void run(double seconds) { e.advanceSeconds(seconds, kFrame); }
  void frames(int n = 1) { e.advanceFrames(n, kFrame); }

  // A pool manager published for the scene, as the gameplay scene has one.
  ObjectPoolManager* withPool() {
    engine::SceneObject* o = e.createObject("WeaponSystem");
    auto* manager = o->addComponent<ObjectPoolManager>();
    o->addComponent<WeaponSystemManager>();
    return manager;
  }

  // A static box with a receiver of type R.
  template <class R = DamageManager>
  R* target(const std::string& name, engine::Vector3 at, int hp = 100,
            const std::string& tag = "Enemy", engine::Vector3 size = {4, 4, 4}) {
    engine::SceneObject* o = e.createObject(name);
    o->setTag(tag);
    o->transform().setPosition(at);
    o->addComponent<engine::BoxCollider>()->setSize(size);
    auto* r = o->addComponent<R>();
    r->HP = hp;
    return r;
  }

  // An inactive template object, as scene builders make them.
  engine::SceneObject* prefab(const std::string& name) {
    engine::SceneObject* o = e.createObject(name);
    o->setActive(false);
    return o;
  }
};

// Counts engine messages of one name reaching the object.
class MessageCounter : public engine::Component {
 public:
  explicit MessageCounter(std::string name = "") : name_(std::move(name)) {}
  bool receiveMessage(std::string_view message, const engine::MessageArg& arg) override {
    if (name_.empty() || message == name_) ++count;
    last = std::string(message);
    return false;
  }
  int count = 0;
  std::string last;

 private:
  std::string name_;
};

inline int countLines(const engine::LogCapture& log, const std::string& text) {
  int n = 0;
  for (const auto& line : log.lines()) n += line.text == text ? 1 : 0;
  return n;
}

}  // namespace combat_test
