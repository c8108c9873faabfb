/*
 * Taps reach the listeners only through the state checks here, and the same state picks the tint.
 */
#include "engine/ui/button.h"

#include "engine/core/scene_object.h"

namespace engine {

bool Button::click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  press();
  return true;
}

Color Button::currentColor() const {
  if (!interactable) return disabledColor;
  return state_.pressed ? pressedColor : normalColor;
}

}  // namespace engine
