/*
 * Enabled modals sit in one process-wide list, which lets anyModalShown answer without the draw
 * order that topModal gets from UiEvents.
 */
#include "engine/ui/modal.h"

#include <algorithm>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/ui_events.h"

namespace engine {

namespace {

// The enabled modals of every engine in the process (tests run several).
std::vector<Modal*>& enabledModals() {
  static std::vector<Modal*> modals;
  return modals;
}

void forget(Modal* modal) { std::erase(enabledModals(), modal); }

}  // namespace

// Erasing again covers a modal destroyed without onDisable, whose stale pointer anyModalShown
// would dereference; erasing an absent one does nothing.
Modal::~Modal() { forget(this); }

void Modal::onEnable() { enabledModals().push_back(this); }

void Modal::onDisable() { forget(this); }

bool anyModalShown(const Engine& engine) {
  for (const Modal* modal : enabledModals())
    if (&modal->engine() == &engine && modal->isActiveAndEnabled()) return true;
  return false;
}

bool Modal::back() {
  if (!hasBack()) return false;
  onBack_.invoke();
  return true;
}

Modal* topModal(Engine& engine) {
  const UiEvents* ui = engine.system<UiEvents>();
  // An engine without a UiEvents system has no top modal, even if one is enabled.
  return ui ? ui->topModal() : nullptr;
}

bool insideModal(const Modal& modal, const SceneObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (&t->object() == &modal.object()) return true;
  return false;
}

}  // namespace engine
