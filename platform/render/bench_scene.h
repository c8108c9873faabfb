#pragma once
// The frame-time scene of the desktop and browser benchmarks: ships with
// turning turrets in rows over the sea, a camera and a HUD. The engine's
// standard systems must be installed first.

#include "engine/core/engine.h"

namespace desktop {

void buildBenchScene(engine::Engine& engine, int ships);

}  // namespace desktop
