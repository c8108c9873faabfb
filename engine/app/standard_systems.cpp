/*
 * Calls each system's accessor and drops the result; application(), for one, returns an existing
 * instance, so repeating the call adds no second.
 */
#include "engine/app/standard_systems.h"

#include "engine/app/application.h"
#include "engine/audio/audio_system.h"
#include "engine/debug/debug_draw.h"
#include "engine/input/input.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_focus.h"

namespace engine {

void installStandardSystems(Engine& engine) {
  input(engine);
  uiEvents(engine);
  uiFocus(engine);
  audio(engine);
  debugDraw(engine);
  application(engine);
}

}  // namespace engine
