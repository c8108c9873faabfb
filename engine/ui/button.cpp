#include "engine/ui/button.h"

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
