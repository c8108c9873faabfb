#pragma once
// The engine's cameras as the 3D view uses them.

#include <vector>

#include "engine/core/engine.h"
#include "platform/render/world_view.h"

namespace desktop {

// The main camera (engine::Camera::main()), full window; none without one.
// Other cameras are not drawn: the engine's camera has no viewport or target
// to say where their picture would go.
std::vector<ViewCamera> findCameras(const engine::Engine& engine);

// Gives every enabled camera the window's pixel size, so that its
// world-to-screen mapping matches what is drawn.
void syncCameras(int pixelWidth, int pixelHeight);

}  // namespace desktop
