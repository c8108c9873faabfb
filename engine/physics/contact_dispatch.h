#pragma once
// Delivers contact moments to components: the one place outside Component
// that may call its protected contact moments.

#include "engine/core/component.h"
#include "engine/core/contact.h"

namespace engine {

class SceneObject;

enum class ContactMoment { Begin, Continue, End };

class ContactDispatch {
 public:
  static void collision(Component& to, ContactMoment moment, const Collision& collision);
  static void trigger(Component& to, ContactMoment moment, Collider& other);

  // Every enabled component of `object`, in component order. Components added
  // by a callback are not called for this moment.
  static void collision(SceneObject& object, ContactMoment moment, const Collision& collision);
  static void trigger(SceneObject& object, ContactMoment moment, Collider& other);

 private:
  // Every enabled component of `object` whose class may handle the moment
  // (`hook`, its bit in Component::contactHooks_).
  template <class Fn>
  static void forListening(SceneObject& object, unsigned hook, Fn&& fn);
};

}  // namespace engine
