#pragma once
// Makes the engine's systems up front: input, UI events, audio, debug lines
// and the application services. Call it before the first frame; the lazy
// accessors would otherwise add a system on first use, which is unsafe while
// the engine is walking its systems.

#include "engine/core/engine.h"

namespace engine {

void installStandardSystems(Engine& engine);

}  // namespace engine
