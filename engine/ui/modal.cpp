#include "engine/ui/modal.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui_events.h"

namespace engine {

bool Modal::back() {
  if (!hasBack()) return false;
  onBack_.invoke();
  return true;
}

Modal* topModal(Engine& engine) {
  const UiEvents* ui = engine.system<UiEvents>();
  return ui ? ui->topModal() : nullptr;
}

bool insideModal(const Modal& modal, const SceneObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (&t->object() == &modal.object()) return true;
  return false;
}

}  // namespace engine
