/*
 * The registrars share one lookup that leaves a single relay of each kind on an object, so its
 * enter, stay and exit callbacks collect in one component, whatever order they are set in.
 */
#include "framework/relays/contact_relays.h"

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"

namespace Orvik {

namespace {

template <class Relay>
Relay& relayOn(engine::Collider& col) {
  // The relay belongs to the object, not to the collider: two colliders on one object share it,
  // and the later callback for a moment wins.
  engine::SceneObject& object = col.object();
  Relay* relay = object.getComponent<Relay>();
  if (!relay) relay = object.addComponent<Relay>();
  relay->hideInInspector = true;
  return *relay;
}

}  // namespace

void VeskCollision::OnCollisionEnter(engine::Collider& col, ZentCollision::Callback trigger) {
  // Passing an empty callback silences this moment, because the relay tests it before calling.
  relayOn<ZentCollision>(col).enter = std::move(trigger);
}

void VeskCollision::OnCollisionStay(engine::Collider& col, ZentCollision::Callback trigger) {
  relayOn<ZentCollision>(col).stay = std::move(trigger);
}

void VeskCollision::OnCollisionExit(engine::Collider& col, ZentCollision::Callback trigger) {
  relayOn<ZentCollision>(col).exit = std::move(trigger);
}

void VeskTrigger::OnTriggerEnter(engine::Collider& col, ZentTrigger::Callback trigger) {
  relayOn<ZentTrigger>(col).enter = std::move(trigger);
}

void VeskTrigger::OnTriggerStay(engine::Collider& col, ZentTrigger::Callback trigger) {
  relayOn<ZentTrigger>(col).stay = std::move(trigger);
}

void VeskTrigger::OnTriggerExit(engine::Collider& col, ZentTrigger::Callback trigger) {
  relayOn<ZentTrigger>(col).exit = std::move(trigger);
}

}  // namespace Orvik
