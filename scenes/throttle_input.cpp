#include "scenes/throttle_input.h"

#include "engine/input/input.h"
#include "gameflow/game_controller.h"

namespace scenes {

void ThrottleInput::onFrame() {
  float value = engine::input(engine()).axis(axis);
  // Only changes are passed on, so the on-screen throttle keeps its say.
  if (value == last_) return;
  last_ = value;
  if (GameController* game = GameController::Instance()) game->VerticalValue(value);
}

}  // namespace scenes
