/*
 * Connects a component to its engine: routines and named calls go to the scheduler, enabling and
 * per-frame moments to the engine itself. Two bit masks record which moments are still worth
 * calling, and the base version of a moment takes the component off when it runs. The class's own
 * masks stay untouched by that, so a copy starts from them again.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {

// A copy takes the settings of its original but none of its engine state, the
// moments it left included: a component may leave one for a state of its own
// (an alarmed sentry) that its copy does not share.
Component::Component(const Component& other)
    : Tracked(other),
      hideInInspector(other.hideInInspector),
      enabled_(other.enabled_),
      hooks_(other.classHooks_),
      contactHooks_(other.classContactHooks_),
      classHooks_(other.classHooks_),
      classContactHooks_(other.classContactHooks_),
      classStarts_(other.classStarts_),
      typeName_(other.typeName_),
      typeIndex_(other.typeIndex_),
      clone_(other.clone_) {}

// Splits the mask from momentsOf: bits 0 to 2 are per-frame moments, 3 to 8 contact moments, 9 the
// first-frame step. A class with only onFrame and onTriggerBegin has bits 1 and 6 set, giving
// hooks 0b010 and contact hooks 0b001000, and it needs the start step because of onFrame.
void Component::setClassMoments(uint16_t moments) {
  hooks_ = classHooks_ = static_cast<uint8_t>(moments & 0b111);
  contactHooks_ = classContactHooks_ = static_cast<uint8_t>((moments >> 3) & 0b111111);
  classStarts_ = (moments & 0b111) != 0 || (moments & (1u << 9)) != 0;
}

// Reaching a base version normally means the class has no override. An override that calls its
// base leaves the moment too, until resumeMoment.
void Component::onPhysicsStep() { owner_->engine().dropHook(*this, Engine::kPhysicsPhase); }
void Component::onFrame() { owner_->engine().dropHook(*this, Engine::kFramePhase); }
void Component::onLateFrame() { owner_->engine().dropHook(*this, Engine::kLatePhase); }
// Contact moments only clear a bit in this component, without telling the engine. The bit
// positions must match the order momentsOf uses from bit 3 up.
void Component::onCollisionBegin(const Collision&) { contactHooks_ &= ~(1u << 0); }
void Component::onCollisionContinue(const Collision&) { contactHooks_ &= ~(1u << 1); }
void Component::onCollisionEnd(const Collision&) { contactHooks_ &= ~(1u << 2); }
void Component::onTriggerBegin(Collider&) { contactHooks_ &= ~(1u << 3); }
void Component::onTriggerContinue(Collider&) { contactHooks_ &= ~(1u << 4); }
void Component::onTriggerEnd(Collider&) { contactHooks_ &= ~(1u << 5); }

void Component::skipMoment(Moment moment) {
  // Moment and Engine::Phase list the moments in the same order.
  static_assert(static_cast<int>(Component::Moment::kPhysicsStep) == Engine::kPhysicsPhase &&
                static_cast<int>(Component::Moment::kFrame) == Engine::kFramePhase &&
                static_cast<int>(Component::Moment::kLateFrame) == Engine::kLatePhase);
  owner_->engine().dropHook(*this, static_cast<Engine::Phase>(moment));
}
void Component::resumeMoment(Moment moment) {
  owner_->engine().restoreHook(*this, static_cast<Engine::Phase>(moment));
}

const std::string& Component::name() const { return owner_->name(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Without an owner the flag is just stored. It is written before this call, so the engine
  // already sees the new value.
  if (owner_) owner_->engine().enabledChanged(*this);
}

RoutineHandle Component::startRoutine(Routine routine) {
  // The engine pointer starts null, so routines and named calls need a component that is already
  // attached.
  return engine().scheduler().start(*this, std::move(routine));
}
void Component::stopRoutine(const RoutineHandle& handle) { engine().scheduler().stop(handle); }
void Component::stopAllRoutines() { engine().scheduler().stopAllOf(*this); }

void Component::invokeRepeating(std::string name, std::function<void()> call, float delay,
                                float period) {
  engine().scheduler().addInvoke(*this, std::move(name), std::move(call), delay, period);
}
void Component::invoke(std::string name, std::function<void()> call, float delay) {
  // A period of 0 makes it a single call.
  engine().scheduler().addInvoke(*this, std::move(name), std::move(call), delay, 0);
}
void Component::cancelInvoke(std::string_view name) {
  engine().scheduler().cancelInvoke(*this, name);
}
void Component::cancelInvokes() { engine().scheduler().cancelInvokesOf(*this); }
bool Component::isInvoking(std::string_view name) const {
  return engine().scheduler().isInvoking(*this, name);
}

}  // namespace engine
