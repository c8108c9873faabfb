/*
 * Builds the small scenes the physics tests run and records the contacts they cause. Boxes come
 * from box(), which ground() and make() also go through, and body() then turns an object into a
 * moving one. A ContactLog added to an object stores that object's contact callbacks as text in
 * the order they arrive, and a test reads them back through count() or the two lists.
 */
#pragma once
// Small builders and a contact recorder shared by the physics tests.

#include <string>
#include <vector>

#include "engine/core/contact.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace physics_test {

using engine::Vector3;

// Frame length in seconds, so 50 frames make one second.
inline constexpr float kStep = 0.02f;

inline engine::SceneObject* box(engine::Engine& e, const std::string& name, Vector3 position,
                                Vector3 size = {1, 1, 1}, engine::Transform* parent = nullptr) {
  // The parent is given before the position is set, so position is a place in the world and not an
  // offset: a child made at {30, 0, -2} under a hull at {30, 0, 0} stands 2 units from it.
  engine::SceneObject* o = e.createObject(name, parent);
  o->transform().setPosition(position);
  o->addComponent<engine::BoxCollider>()->setSize(size);
  return o;
}

inline engine::Rigidbody* body(engine::SceneObject* o, bool gravity = true) {
  auto* b = o->addComponent<engine::Rigidbody>();
  b->setUseGravity(gravity);
  return b;
}

// A ground slab whose top face is y = 0.
inline engine::SceneObject* ground(engine::Engine& e) {
  return box(e, "Ground", {0, -0.5f, 0}, {40, 1, 40});
}

enum class Kind { Static, StaticTrigger, Dynamic, Kinematic, KinematicTrigger, DynamicTrigger };

// A unit box of the given kind; bodies here float (no gravity) unless kinematic.
inline engine::SceneObject* make(engine::Engine& e, const char* name, Kind kind, Vector3 at) {
  engine::SceneObject* o = box(e, name, at);
  bool trigger =
      kind == Kind::StaticTrigger || kind == Kind::KinematicTrigger || kind == Kind::DynamicTrigger;
  o->getComponent<engine::Collider>()->setIsTrigger(trigger);
  if (kind == Kind::Dynamic || kind == Kind::DynamicTrigger) body(o, false);
  // Gravity stays on for these, as a kinematic body does not fall by it.
  if (kind == Kind::Kinematic || kind == Kind::KinematicTrigger) body(o)->setKinematic(true);
  return o;
}

// Records every contact moment its object receives, as "kind:other".
class ContactLog : public engine::Component {
 public:
  std::vector<std::string> moments;
  std::vector<engine::Collision> collisions;  // begins only

  int count(const std::string& moment) const {
    int n = 0;
    // Matches at the start of the text. The colon makes the whole moment name count:
    // "triggerBegin" finds "triggerBegin:Box", whatever the other object is called.
    for (const auto& m : moments)
      if (m.rfind(moment + ":", 0) == 0) ++n;
    return n;
  }

 protected:
  void onCollisionBegin(const engine::Collision& c) override {
    moments.push_back("collisionBegin:" + c.object->name());
    collisions.push_back(c);
  }
  void onCollisionContinue(const engine::Collision& c) override {
    moments.push_back("collisionContinue:" + c.object->name());
  }
  void onCollisionEnd(const engine::Collision& c) override {
    moments.push_back("collisionEnd:" + c.object->name());
  }
  void onTriggerBegin(engine::Collider& other) override {
    moments.push_back("triggerBegin:" + other.object().name());
  }
  void onTriggerContinue(engine::Collider& other) override {
    moments.push_back("triggerContinue:" + other.object().name());
  }
  void onTriggerEnd(engine::Collider& other) override {
    moments.push_back("triggerEnd:" + other.object().name());
  }
};

}  // namespace physics_test
