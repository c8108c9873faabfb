#include "gameflow/level_data.h"

#include "framework/coroutines.h"
#include "gameflow/game_controller.h"

void MultiTask::UpdateTask() {
  ++tasks.AttemptCounter;
  // No kill target: the level is won another way (a checkpoint course).
  if (tasks.requireNoOfAttempt <= 0) return;
  if (tasks.AttemptCounter < tasks.requireNoOfAttempt) return;
  // Owned by this objective: the completion is lost if its object goes away
  // first. Every kill past the target asks again; the controller pays once.
  Orvik::CoroutineStatic::AfterWait(
      *this, [] { GameController::Instance()->ShowlevelComplete(); }, 2, false);
}
