#pragma once
// The frame-time scene of the desktop benchmark, for the browser's: ships
// with turning turrets in rows over the sea, a camera and a HUD.

#include "engine/core/engine.h"

namespace web {

void buildBenchScene(engine::Engine& engine, int ships);

}  // namespace web
