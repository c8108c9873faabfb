#pragma once
// Components that pass an object's contact moments on to callbacks set by
// code, one per moment, and the registrars that attach them to a collider.
// Nothing is filtered: the receiver decides what matters.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/contact.h"

namespace Orvik {

class ZentCollision : public engine::Component {
 public:
  using Callback = std::function<void(const engine::Collision&)>;
  Callback enter;
  Callback stay;
  Callback exit;

 protected:
  void onCollisionBegin(const engine::Collision& collision) override {
    if (enter) enter(collision);
  }
  void onCollisionContinue(const engine::Collision& collision) override {
    if (stay) stay(collision);
  }
  void onCollisionEnd(const engine::Collision& collision) override {
    if (exit) exit(collision);
  }
};

class ZentTrigger : public engine::Component {
 public:
  using Callback = std::function<void(engine::Collider&)>;
  Callback enter;
  Callback stay;
  Callback exit;

 protected:
  void onTriggerBegin(engine::Collider& other) override {
    if (enter) enter(other);
  }
  void onTriggerContinue(engine::Collider& other) override {
    if (stay) stay(other);
  }
  void onTriggerEnd(engine::Collider& other) override {
    if (exit) exit(other);
  }
};

// Each registrar finds the relay on `col`'s object (or adds one), hides it
// from the inspector and replaces the callback of its moment.
class VeskCollision {
 public:
  VeskCollision() = delete;
  static void OnCollisionEnter(engine::Collider& col, ZentCollision::Callback trigger);
  static void OnCollisionStay(engine::Collider& col, ZentCollision::Callback trigger);
  static void OnCollisionExit(engine::Collider& col, ZentCollision::Callback trigger);
};

class VeskTrigger {
 public:
  VeskTrigger() = delete;
  static void OnTriggerEnter(engine::Collider& col, ZentTrigger::Callback trigger);
  static void OnTriggerStay(engine::Collider& col, ZentTrigger::Callback trigger);
  static void OnTriggerExit(engine::Collider& col, ZentTrigger::Callback trigger);
};

}  // namespace Orvik
