/*
 * Runs a checkpoint course with a single trigger copied from a template. Initialize makes the
 * copy, hooks its enter event to TriggerEvent and places it. TriggerEvent filters contacts and
 * switches the trigger off, then OnCheckPoint either moves it and switches it on again or
 * schedules the end of the level. Initialize must run first, since until then Checker still refers
 * to the template.
 */
#include "gameflow/checkpoint_objective.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/coroutines.h"
#include "framework/relays/contact_relays.h"
#include "framework/tools/vesk_tools.h"
#include "gameflow/game_controller.h"

namespace {

// The copy's collider that matches `source` on the original object.
engine::Collider* counterpart(const engine::Collider& source, const engine::SceneObject& copy) {
  const auto originals = source.object().getComponents<engine::Collider>();
  const auto copies = copy.getComponents<engine::Collider>();
  // Matches by position: the second collider of the original gives the second of the copy. If
  // `source` is not in the list, the index equals the list's size, which the next line turns into
  // null when both lists are equally long.
  const auto at = std::find(originals.begin(), originals.end(), &source) - originals.begin();
  return at < static_cast<std::ptrdiff_t>(copies.size()) ? copies[at] : nullptr;
}

}  // namespace

void CheckPoints::Initialize() {
  engine::Collider* templ = Checker.get();
  if (!templ) {
    engine::log::error("CheckPoints: no checkpoint trigger to copy", &object());
    return;
  }
  engine::SceneObject* copy = engine().copyObject(templ->object());
  // Templates are often kept hidden in the scene; the checkpoint must work.
  if (!copy->activeSelf()) copy->setActive(true);
  Checker = counterpart(*templ, *copy);
  if (!Checker) return;

  // The callback goes through a Ref and tests it on each contact instead of relying on a bare
  // `this`.
  Orvik::VeskTrigger::OnTriggerEnter(
      *Checker, [self = engine::Ref<CheckPoints>(this)](engine::Collider& col) {
        if (CheckPoints* objective = self.get()) objective->TriggerEvent(col);
      });

  // The bounds are tested before the vector is indexed. With an empty list LastCheckPoint() is 0,
  // so index 0 already fails.
  if (currentCheckPoint < 0 || currentCheckPoint >= LastCheckPoint() ||
      !checkPoints[currentCheckPoint]) {
    // Nothing to pass: an armed trigger would complete the level by accident.
    engine::log::error("CheckPoints: no checkpoint to put the trigger on", &object());
    Checker->setEnabled(false);
    return;
  }
  moveTrigger(currentCheckPoint);
}

void CheckPoints::TriggerEvent(engine::Collider& col) {
  if (!col.object().compareTag("Player")) return;
  engine::Collider* trigger = Checker.get();
  if (!trigger) return;
  const int64_t step = engine().time().physicsStepCount();
  if (state_.passedStep == step) return;
  state_.passedStep = step;
  // Switched off before it moves. Only OnCheckPoint switches it on again, and not after the last
  // checkpoint, so completion is scheduled once.
  trigger->setEnabled(false);
  OnCheckPoint();
}

void CheckPoints::OnCheckPoint() {
  ++currentCheckPoint;
  // With three checkpoints, indices 1 and 2 move the trigger on, and 3 falls through to
  // completion.
  if (currentCheckPoint < LastCheckPoint()) {
    moveTrigger(currentCheckPoint);
    if (Checker) Checker->setEnabled(true);
    return;
  }
  // Owned by this objective: the completion is lost if its object goes away
  // within the delay.
  Orvik::CoroutineStatic::AfterWait(
      *this,
      [] {
        if (GameController* game = GameController::Instance()) game->ShowlevelComplete();
      },
      kCompleteDelay, false);
}

void CheckPoints::moveTrigger(int32_t index) {
  engine::Transform* point = checkPoints[index].get();
  if (!point || !Checker) return;
  // The world pose is copied, because the trigger and the checkpoint may have different parents.
  VeskTools::SetTransformValues(Checker->object().transform(), *point, false);
}
