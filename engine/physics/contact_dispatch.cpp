#include "engine/physics/contact_dispatch.h"

#include "engine/core/scene_object.h"

namespace engine {

void ContactDispatch::collision(Component& to, ContactMoment moment, const Collision& collision) {
  switch (moment) {
    case ContactMoment::Begin:
      to.onCollisionBegin(collision);
      break;
    case ContactMoment::Continue:
      to.onCollisionContinue(collision);
      break;
    case ContactMoment::End:
      to.onCollisionEnd(collision);
      break;
  }
}

void ContactDispatch::trigger(Component& to, ContactMoment moment, Collider& other) {
  switch (moment) {
    case ContactMoment::Begin:
      to.onTriggerBegin(other);
      break;
    case ContactMoment::Continue:
      to.onTriggerContinue(other);
      break;
    case ContactMoment::End:
      to.onTriggerEnd(other);
      break;
  }
}

namespace {
// The component's bit for a moment (Component::contactHooks_).
unsigned hookBit(bool trigger, ContactMoment moment) {
  return 1u << ((trigger ? 3 : 0) + static_cast<int>(moment));
}
}  // namespace

// Index loop over a count fixed up front: a callback may add components.
template <class Fn>
void ContactDispatch::forListening(SceneObject& object, unsigned hook, Fn&& fn) {
  if (!(object.contactHooks_ & hook)) return;
  const size_t count = object.components().size();
  unsigned listening = 0;  // what its components still take, after their calls
  for (size_t i = 0; i < count && i < object.components().size(); ++i) {
    Component* c = object.components()[i].get();
    if ((c->contactHooks_ & hook) && !c->destroyQueued_ && c->isActiveAndEnabled()) fn(*c);
    listening |= c->contactHooks_;
  }
  // Components added meanwhile joined the object's bits when added; only a
  // pass over every component may narrow them.
  if (object.components().size() == count) object.contactHooks_ = static_cast<uint8_t>(listening);
}

void ContactDispatch::collision(SceneObject& object, ContactMoment moment,
                                const Collision& collision) {
  forListening(object, hookBit(false, moment),
               [&](Component& c) { ContactDispatch::collision(c, moment, collision); });
}

void ContactDispatch::trigger(SceneObject& object, ContactMoment moment, Collider& other) {
  forListening(object, hookBit(true, moment),
               [&](Component& c) { ContactDispatch::trigger(c, moment, other); });
}

}  // namespace engine
